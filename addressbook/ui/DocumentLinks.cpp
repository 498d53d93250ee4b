/*
 * Shows the type icon of each linked file in the first grid column and leaves the other columns to
 * the base model.
 */
#include "addressbook/ui/DocumentLinks.h"

#include <QFileIconProvider>
#include <QFileInfo>

DocumentLinkModel::DocumentLinkModel(Dataset* documents, std::function<QString(int)> resolve,
                                     const QList<DatasetColumn>& columns, QObject* parent)
    : DatasetModel(documents, columns, parent), m_resolve(std::move(resolve))
{
}

QVariant DocumentLinkModel::data(const QModelIndex& index, int role) const
{
    if (index.column() == 0 && (role == Qt::DecorationRole || role == Qt::DisplayRole)) {
        if (role == Qt::DisplayRole)
            return QVariant();
        const QFileInfo file(m_resolve(index.row()));
        if (!file.isFile())
            return QVariant();
        // The cache key is the lower-case suffix: once "a.PDF" has been drawn, "b.pdf" takes the
        // same icon without asking the system again.
        const QString key = file.suffix().toLower();
        auto it = m_icons.find(key);
        if (it == m_icons.end())
            it = m_icons.insert(key, QFileIconProvider().icon(file));
        return *it;
    }
    return DatasetModel::data(index, role);
}
