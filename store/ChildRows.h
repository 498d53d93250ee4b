#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class Connection;
class Dataset;

// How a card writes the rows of one child table (contacts, document links, offer
// items) that it keeps in memory, keyed by the stored row's ID (below 1: a new
// row).
struct ChildRows {
    QString table;       // the child table, keyed by ID
    QString ownerColumn; // its column holding the owner's ID
    qint64 ownerId = 0;
    int keyField = -1; // the memory field holding the stored ID
    QString insertSql; // INSERT with the owner column as parameter :<ownerColumn>
    QString updateSql; // UPDATE ... WHERE ID = (the ID is appended)
    std::function<QVariantMap(int row)> values; // the parameters of a memory row
};

// Stores the memory rows: for an existing owner first deletes the stored rows
// whose ID is no longer in memory, then inserts the new rows and updates the rest,
// in key order (new rows first). A statement that changes nothing or an engine
// error ends the step with the save-failed error naming the table (the rows
// before it stay); false then.
[[nodiscard]] bool StoreChildRows(Connection& firm, const Dataset& rows, const ChildRows& how,
                                  bool existing);
