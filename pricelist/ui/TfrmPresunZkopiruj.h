#pragma once

#include "pricelist/ItemMoves.h"
#include "store/ui/CommandBoundary.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The move dialog "Hromadné operace": the explanation of the move, the sheet and
// group fields with their choosers (as the kind of move needs them), OK and
// Storno, and while the move runs its progress and "Přerušit".
class TfrmPresunZkopiruj : public QDialog, private BulkProgress {
    Q_OBJECT
public:
    // `ids` are the marked items (kinds 0 and 2) or groups (kind 1) in marking
    // order; `sheetId` the active sheet for kind 0.
    TfrmPresunZkopiruj(MoveKind kind, QList<qint64> ids, qint64 sheetId, QWidget* parent = nullptr);

    const MoveResult& result() const { return m_result; }

protected:
    void reject() override;

private:
    void chooseSheet();
    void chooseGroup();
    void ok();
    void setMaximum(qint64 maximum) override;
    void setProgress(qint64 value) override;

    MoveKind m_kind;
    QList<qint64> m_ids;
    qint64 m_sheetId = 0;
    qint64 m_groupId = 0;
    bool m_running = false;
    MoveResult m_result;
    BusyFlag m_busy;

    QLineEdit* m_sheet;
    QLineEdit* m_group;
    QToolButton* m_sheetButton;
    QToolButton* m_groupButton;
    QProgressBar* m_progress;
    QPushButton* m_ok;
    QPushButton* m_storno;
    QPushButton* m_cancel;
};
