#pragma once

#include <QString>

class Dataset;

// Settings saved under a name for a module (table Filtry); module 1 holds the
// settings of the price-list print and export. Names need not be unique, and the
// list shows the rows of every user of the firm.
class NamedSettings {
public:
    static constexpr int PriceListPrint = 1;
    static constexpr int NameLimit = 50;

    // Loads the module's rows into the free query adqAgendaFree1, in the order the
    // database returns them, and returns it.
    static Dataset& openList(int module);

    // The name dialog's check: "Musíte zadat název." (information) for an empty
    // name. The name is used as typed, without trimming.
    static bool checkName(const QString& name);

    // Renames a row. False after the save failure message when the row is gone.
    static bool rename(qint64 id, const QString& name);

    // "Vyjmout" in the chooser: asks, re-reads the list (the refresh warning when
    // the row is gone), deletes the row and stands on its neighbour. 0 when
    // deleted, -1 otherwise.
    static int deleteCurrent(Dataset& list);

    // Saves a new row under the logged-in user's configuration name; returns its
    // ID, or -1 after the save failure message.
    static qint64 saveAs(int module, const QString& name, const QString& value);
    // Overwrites a row's name and value (and its owner: the logged-in user).
    // False after the save failure message when the row is gone.
    static bool save(qint64 id, int module, const QString& name, const QString& value);
    // The stored value of a row; empty when the row does not exist.
    static QString value(qint64 id);
};
