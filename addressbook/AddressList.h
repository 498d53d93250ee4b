#pragma once

#include "store/Dataset.h"
#include "store/RecordList.h"

#include <QString>

// The address list of the open firm: the main window's shared query on Adresar
// (db().adqAdresar) with its remembered row and sort field (firm profile values 8
// and 9), its change stamp, quick find, refresh and deleting, and the print table
// mtSeznamAdres that printing and the XML export read. Logic only: the window
// TfrmAdresar shows the query and runs these routines from its buttons.
class AddressList : public RecordList {
public:
    AddressList();

    // The query itself (db().adqAdresar).
    static Dataset& query();

    // Reads all addresses ("SELECT * FROM Adresar"), remembers the table's change
    // stamp, sorts by the remembered sort field and stands on the remembered ID
    // (the first row when it is gone). Marks are cleared.
    void open();
    // The query on one address only: true when it exists.
    bool openById(qint64 id);

    // "Vyjmout": the current address, or the marked ones in marking order, after
    // the confirmation. Each address goes with its contacts and document links; an
    // address whose card is open elsewhere stops the command with the warning.
    DeleteResult deleteAddresses() { return deleteRecords(); }

    // The print and export table, fields as printing expects them.
    static Dataset& printList();
    // Refills the print table with the marked rows or, without marks, all rows in
    // the list's order; the list stays on its row.
    void fillPrintList();
};

// The address list of the program run.
AddressList& addressList();
// Refills mtSeznamAdres before the address list is printed or exported.
void FillAddressPrintList();

// Messages of the list.
extern const char* const kAskDeleteAddress;         // "Opravdu chcete vyjmout adresu?"
extern const char* const kAskDeleteMarkedAddresses; // the warning before a marked delete
