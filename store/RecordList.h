#pragma once

#include "store/Dataset.h"
#include "store/FirmProfile.h"

#include <QList>
#include <QString>

class Connection;

// What the record lists of the main window (addresses, offers) share on their
// shared query: the remembered row and sort field in the firm profile, quick
// find, refresh and deleting the current or the marked records with their child
// rows under the record lock check. Logic only; each list adds its own opening.
class RecordList {
public:
    // Results of deleteRecords().
    enum DeleteResult {
        Deleted = 0,       // the current or all marked records are gone
        NotDeleted = -1,   // declined, gone elsewhere, locked or nothing to delete
        StoppedByLock = -2 // a marked delete stopped at a locked record part-way
    };

    // A child table whose rows go with the record (keyField = the record's ID).
    struct ChildTable {
        QString table;
        QString keyField;
    };

    // What a list deletes and says.
    struct DeletePlan {
        QString table;              // the list's table, keyed by ID
        QList<ChildTable> children; // deleted with each record, in this order
        QString lockPart;           // the record lock's name part (LockPart::...)
        QString askOne;             // the confirmation for the current record
        QString askMarked;          // the warning before a marked delete
        QString working;            // the working window's text while marked rows go
    };

    // Keeps the current row's ID and the sort field for the next opening (and the
    // profile at the program's end).
    void remember();
    void close();

    bool hasRows() const;
    qint64 currentId() const; // -1 without a row

    // The remembered sort field, upper case; empty while the list is unsorted.
    QString sortField() const;
    // Sorts by a field (empty: unsorted) and keeps the current row and the
    // applied filter.
    void setSortField(const QString& field);
    // Quick find: stands on the first row whose sort-field value begins with the
    // text (any case). False (position unchanged) without a match or a sort field.
    bool find(const QString& text);

    // "Obnovit": marks cleared, the list re-read at the same ID. False when that
    // row is gone (the list then stands on its first row).
    bool refresh();

protected:
    using QueryFn = Dataset& (*)();
    RecordList(QueryFn query, int FirmProfile::*rememberedId, QString FirmProfile::*rememberedSort,
               DeletePlan plan);

    Dataset& dataset() const { return m_query(); }
    // After the query opened: sorts by the remembered field, stands on the
    // remembered ID (the first row when it is gone) and clears the marks.
    void standOnRemembered();
    // "Vyjmout": the current record or, with marks, the marked ones in marking
    // order, after the confirmation. A locked current record is not deleted
    // (warning). A marked run stops at the first locked record, keeps what it
    // deleted before it (one transaction; an engine error takes the whole run
    // back) and warns after the commit; the rows left keep their marks.
    DeleteResult deleteRecords();

private:
    void deleteOne(Connection& c, qint64 id);

    QueryFn m_query;
    int FirmProfile::*m_rememberedId;
    QString FirmProfile::*m_rememberedSort;
    DeletePlan m_delete;
};
