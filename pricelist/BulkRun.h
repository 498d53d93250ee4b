#pragma once

#include "store/Dataset.h"
#include "store/Locks.h"
#include "store/Transaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Connection;

// What the bulk runs over the price list share (repricing, the bulk text edit, the
// moves, and the price-list import's recalculation): where the items come from,
// how the run shows its progress, the batches of statements and the abort button.

// Where a wizard was started and so which items it works on (stored with the
// wizard as a number).
enum class BulkRunMode {
    WholeList = 0,    // the main window: all items, or those of the filter page
    MarkedGroups = 1, // the price-list window: the items of the marked groups
    MarkedItems = 2,  // the price-list window: the marked items
};

struct BulkGroup {
    qint64 id = 0;
    QString nazev;
};

// The items a run works on.
struct BulkSelection {
    BulkRunMode mode = BulkRunMode::WholeList;
    QList<qint64> itemIds;   // MarkedItems, in marking order
    QList<BulkGroup> groups; // MarkedGroups, in marking order
    // The filter of WholeList: 0 for none; a group implies its sheet.
    qint64 sheetId = 0;
    qint64 groupId = 0;
    std::optional<double> rate; // repricing only: "pouze položky se sazbou DPH"
};

// Where a run shows how far it got (the wizard's working page, the command line).
class BulkProgress {
public:
    virtual ~BulkProgress() = default;
    virtual void setPhase(const QString& text) { Q_UNUSED(text); }
    // The group being worked on ("[skupina " + name + "]"), empty for none.
    virtual void setGroup(const QString& text) { Q_UNUSED(text); }
    virtual void setMaximum(qint64 maximum) { Q_UNUSED(maximum); }
    virtual void setProgress(qint64 value) { Q_UNUSED(value); }
};

// One part of the selection: all of it, or the items of one marked group. The
// rows are whole rows of Zasoby.
struct BulkPart {
    QString group; // the marked group's name, empty otherwise
    Dataset items;
};

// Reads the selection. In WholeList mode `sql` is "SELECT * FROM Zasoby" with the
// filter's conditions; marked items come in marking order; marked groups give one
// part per group, the group's items in the order of their IDs.
QList<BulkPart> ReadBulkSelection(Connection& connection, const BulkSelection& selection,
                                  const QString& wholeListSql);

// The statements of a run grouped into transactions of kBulkBatchRows: step()
// after every item. Unlike a plain Transaction, the open batch is committed on
// every way out, a cancel, an early return and an engine error alike (the failed
// statement itself was undone by the engine), so that what the run wrote before
// stays, as it would have statement by statement.
class BulkBatches {
public:
    static constexpr int kBulkBatchRows = 5000;
    explicit BulkBatches(Connection& connection) : m_tx(connection) {}
    ~BulkBatches();
    BulkBatches(const BulkBatches&) = delete;
    BulkBatches& operator=(const BulkBatches&) = delete;
    void step()
    {
        if (++m_count % kBulkBatchRows == 0)
            m_tx.commitAndContinue();
    }
    // Commits now; an engine that refuses goes on as DbError.
    void finish()
    {
        if (m_tx.isActive())
            m_tx.commit();
    }

private:
    Transaction m_tx;
    qint64 m_count = 0;
};

// After item n (1-based) of a run that tests the abort button every `every`
// items: on those items lets window messages through (every 16th item when the
// button is tested after each) and returns whether "Přerušit" was pressed (the
// flag CancelRequested).
bool BulkAbortRequested(qint64 n, int every);

// Phase II of repricing and of the price-list import: every item marked by phase I
// ("SELECT * FROM Zasoby WHERE Chyba = True AND Znacka = :CasZnacka") recalculated
// by RecalculateItem, the abort button tested every `every` items; when it was
// pressed, `cancelQuestion` decides (Yes stops, No goes on). 0, or -1 when a
// recalculation failed (after its message). `cancelled` tells that the user
// stopped it.
int RecalculateMarkedItems(double T, BulkProgress& progress, const QString& cancelQuestion,
                           int every, bool& cancelled);

// One run that writes many items of a firm at a time (repricing, the bulk text
// edit, the moves and every import): runs that interleaved would mark each other's
// items (Znacka) and compare against rows the other has not committed yet. The
// lock is the firm's lock file "~" + firm + "~HromadnaOperace~0.lck" (on a server
// the firm connection's advisory lock of that name), held for the run's life.
class BulkRunLock {
public:
    BulkRunLock();
    ~BulkRunLock();
    BulkRunLock(const BulkRunLock&) = delete;
    BulkRunLock& operator=(const BulkRunLock&) = delete;
    // False, after the warning kBulkRunElsewhere, when another run of the firm
    // holds it (in this or another process).
    bool take();
    // take() without the warning: the caller reports it (an import's protocol).
    bool tryTake();

private:
    QString m_path;
    bool m_held = false;
};
// "Na některé další stanici v síti nyní probíhá hromadná operace ..." (warning).
extern const char* const kBulkRunElsewhere;

// Items whose record lock another workstation holds: their cards would write the
// loaded values back over what a run writes, so the runs leave them alone and list
// them. Reads the locks once (RecordLocksSnapshot); `held(id)` then tests the lock
// of an item that was locked at the read.
class ItemLocks {
public:
    ItemLocks();
    bool held(qint64 itemId) const;

private:
    RecordLocksSnapshot m_locks;
};
// "• Položka "X": záznam je právě používán jiným uživatelem, položka nebyla změněna"
QString lockedItemLine(const QString& popis);
