#include "store/RecordList.h"

#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Locks.h"
#include "store/Transaction.h"
#include "store/Ui.h"

#include <utility>

namespace {
} // namespace

RecordList::RecordList(QueryFn query, int FirmProfile::*rememberedId,
                       QString FirmProfile::*rememberedSort, DeletePlan plan)
    : m_query(query), m_rememberedId(rememberedId), m_rememberedSort(rememberedSort),
      m_delete(std::move(plan))
{
}

void RecordList::remember()
{
    const qint64 id = currentId();
    if (id >= 0)
        firmProfile().*m_rememberedId = int(id);
    firmProfile().*m_rememberedSort = sortField();
}

void RecordList::close()
{
    dataset().close();
}

bool RecordList::hasRows() const
{
    return dataset().isOpen() && !dataset().isEmpty();
}

qint64 RecordList::currentId() const
{
    const Dataset& q = dataset();
    return q.isOpen() && !q.eof() ? q.integer(Col::ID) : -1;
}

QString RecordList::sortField() const
{
    return (firmProfile().*m_rememberedSort).toUpper();
}

void RecordList::setSortField(const QString& field)
{
    firmProfile().*m_rememberedSort = field.toUpper();
    Dataset& q = dataset();
    if (!q.isOpen())
        return;
    // The dataset rebuilds its view by filter then sort, so a filter stays.
    q.sortBy(field.isEmpty() || q.fieldIndex(field) < 0 ? QString() : field);
}

bool RecordList::find(const QString& text)
{
    const QString field = sortField();
    Dataset& q = dataset();
    if (field.isEmpty() || !q.isOpen() || q.fieldIndex(field) < 0)
        return false;
    return q.locate(field, text, LocateMode::Prefix);
}

bool RecordList::refresh()
{
    Dataset& q = dataset();
    q.clearMarks();
    return RequeryAndRelocate(q) == 0;
}

void RecordList::standOnRemembered()
{
    Dataset& q = dataset();
    const QString field = sortField();
    q.sortBy(!field.isEmpty() && q.fieldIndex(field) >= 0 ? field : QString());
    if (!q.locate(Col::ID, qint64(firmProfile().*m_rememberedId)))
        q.first();
    q.clearMarks();
}

void RecordList::deleteOne(Connection& c, qint64 id)
{
    const QString key = QString::number(id);
    c.execute(QStringLiteral("DELETE FROM ") + m_delete.table + QStringLiteral(" WHERE ID = ") +
              key);
    for (const ChildTable& child : m_delete.children)
        c.execute(QStringLiteral("DELETE FROM ") + child.table + QStringLiteral(" WHERE ") +
                  child.keyField + QStringLiteral(" = ") + key);
}

RecordList::DeleteResult RecordList::deleteRecords()
{
    Dataset& q = dataset();
    if (!hasRows())
        return NotDeleted;
    const QList<int> marked = q.markedRows();
    Connection& c = db().agenda;

    if (marked.isEmpty()) {
        if (!ui().confirm(m_delete.askOne))
            return NotDeleted;
        q.clearMarks();
        if (RequeryAndRelocate(q) != 0) {
            ui().warning(QString::fromUtf8(kRefreshFailed));
            return NotDeleted;
        }
        const qint64 id = currentId();
        if (!canDeleteRecord(m_delete.lockPart, id))
            return NotDeleted;
        const qint64 next = NextRecordID(q, Col::ID);
        deleteOne(c, id);
        q.requery();
        if (next < 0 || !q.locate(Col::ID, next))
            q.first();
        return Deleted;
    }

    if (!ui().confirm(m_delete.askMarked))
        return NotDeleted;
    QList<qint64> ids;
    ids.reserve(marked.size());
    for (int row : marked)
        ids << q.integer(row, Col::ID);
    DeleteResult result = Deleted;
    {
        WorkingScope working(m_delete.working);
        // One transaction for the run: a thousand records are thousands of
        // statements. What was deleted before a locked record stays deleted; an
        // engine error takes the whole run back.
        const RecordLocksSnapshot locks(m_delete.lockPart); // one read on a server
        Transaction run(c);
        for (qint64 id : ids) {
            if (locks.inUse(id)) {
                result = StoppedByLock;
                break;
            }
            deleteOne(c, id);
        }
        run.commit();
    }
    // The warning after the commit: the database is not held while it is read.
    if (result == StoppedByLock)
        ui().warning(QString::fromUtf8(kRecordInUseNoDelete));
    // Also after a lock stopped the run the list drops the rows already deleted
    // (they would otherwise stay on screen); the rows left keep their marks.
    q.requery();
    if (result == Deleted)
        q.clearMarks();
    return result;
}
