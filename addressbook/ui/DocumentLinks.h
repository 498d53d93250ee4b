#pragma once

#include "addressbook/ui/TfrmOdkaz.h"
#include "store/Columns.h"
#include "store/DatasetModel.h"
#include "store/Shell.h"
#include "store/Ui.h"

#include <QHash>
#include <QIcon>
#include <functional>

// The documents page shared by the address card (kind 1) and the offer card (kind
// 2): the grid's model and the page's four commands. A card offers documents(),
// storeDocument(row, popis, link, copy), removeDocument(row) and
// resolvedDocument(row).

// The documents grid: the icon column (0) shows the small system icon of the
// file a link points to; a missing file shows none.
class DocumentLinkModel : public DatasetModel {
public:
    DocumentLinkModel(Dataset* documents, std::function<QString(int)> resolve,
                      const QList<DatasetColumn>& columns, QObject* parent);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::function<QString(int)> m_resolve;
    mutable QHash<QString, QIcon> m_icons; // by file suffix
};

// "Přidat odkaz": the link dialog of `kind` for the shared folder of `owner`. True
// when a link was stored.
template <class Card> bool AddDocumentLink(Card& card, int kind, qint64 owner, QWidget* parent)
{
    TfrmOdkaz dialog(kind, owner, CardMode::New, QString(), QString(), parent);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    card.storeDocument(-1, dialog.popis(), dialog.link(), dialog.copyFile());
    return true;
}

// "Opravit odkaz" on the current row. True when the link was stored.
template <class Card> bool EditDocumentLink(Card& card, int kind, qint64 owner, QWidget* parent)
{
    Dataset& d = card.documents();
    if (d.eof())
        return false;
    const int row = d.currentRow();
    TfrmOdkaz dialog(kind, owner, CardMode::Edit, d.text(row, Col::Popis),
                     d.text(row, QStringLiteral("File")), parent);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    // A link marked for copying stays marked until the card is saved.
    card.storeDocument(row, dialog.popis(), dialog.link(),
                       d.boolean(row, QStringLiteral("CopyFile")));
    return true;
}

// "Vyjmout odkaz" after its question. True when the row was removed.
template <class Card> bool RemoveDocumentLink(Card& card)
{
    Dataset& d = card.documents();
    if (d.eof() || !ui().confirm(QStringLiteral("Opravdu chcete vyjmout označený odkaz ?")))
        return false;
    card.removeDocument(d.currentRow());
    return true;
}

// "Otevřít dokument": the current row's file with its program.
template <class Card> void OpenDocumentLink(Card& card)
{
    Dataset& d = card.documents();
    if (!d.eof())
        OpenDocument(card.resolvedDocument(d.currentRow()));
}
