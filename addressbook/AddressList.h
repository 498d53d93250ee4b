#pragma once

#include "store/Dataset.h"

#include <QString>

// The address list of the open firm: the main window's shared query on Adresar
// (db().adqAdresar) with its remembered row and sort field (firm profile values 8
// and 9), its change stamp, quick find, refresh and deleting, and the print table
// mtSeznamAdres that printing and the XML export read. Logic only: the window
// TfrmAdresar shows the query and runs these routines from its buttons.
class AddressList {
public:
    // Results of deleteAddresses().
    enum DeleteResult {
        Deleted = 0,       // the current or all marked addresses are gone
        NotDeleted = -1,   // declined, gone elsewhere, locked or nothing to delete
        StoppedByLock = -2 // a marked delete stopped at a locked address part-way
    };

    // The query itself (db().adqAdresar).
    static Dataset& query();

    // Reads all addresses ("SELECT * FROM Adresar"), remembers the table's change
    // stamp, sorts by the remembered sort field and stands on the remembered ID
    // (the first row when it is gone). Marks are cleared.
    void open();
    // The query on one address only: true when it exists.
    bool openById(qint64 id);
    // Keeps the current row's ID and the sort field for the next opening (and the
    // profile at the program's end).
    void remember();
    void close();

    bool hasRows() const;
    qint64 currentId() const; // -1 without a row

    // The remembered sort field, upper case; empty while the list is unsorted.
    QString sortField() const;
    // Sorts by a field (empty: unsorted) and keeps the current row.
    void setSortField(const QString& field);
    // Quick find: stands on the first row whose sort-field value begins with the
    // text (any case). False (position unchanged) without a match or a sort field.
    bool find(const QString& text);

    // "Obnovit": marks cleared, the list re-read at the same ID. False when that
    // row is gone (the list then stands on its first row).
    bool refresh();

    // "Vyjmout": the current address, or the marked ones in marking order, after
    // the confirmation. Each address goes with its contacts and document links; an
    // address whose card is open elsewhere stops the command with the warning.
    DeleteResult deleteAddresses();

    // The print and export table, fields as printing expects them.
    static Dataset& printList();
    // Refills the print table with the marked rows or, without marks, all rows in
    // the list's order; the list stays on its row.
    void fillPrintList();

private:
    void deleteOne(qint64 id);
};

// The address list of the program run.
AddressList& addressList();
// Refills mtSeznamAdres before the address list is printed or exported.
void FillAddressPrintList();

// Messages of the list.
extern const char* const kAskDeleteAddress;         // "Opravdu chcete vyjmout adresu?"
extern const char* const kAskDeleteMarkedAddresses; // the warning before a marked delete
