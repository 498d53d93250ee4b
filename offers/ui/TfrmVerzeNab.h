#pragma once

#include "offers/OfferVersions.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

// "Verze nabídky": the versions of one offer (the earlier ones read-only) with
// "Zobrazit" (an earlier version on a read-only card), "Tisk" (the print window
// for the chosen version, printed as it was) and "Zavřít" (Esc).
class TfrmVerzeNab : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVerzeNab(qint64 offerId, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grVerze; }
    void showVersion();  // Zobrazit
    void printVersion(); // Tisk

private:
    void reload();
    const OfferVersionEntry* chosen() const;
    void updateButtons();

    qint64 m_offerId;
    QList<OfferVersionEntry> m_versions;
    QTableWidget* grVerze;
    QPushButton* btnZobrazit;
    QPushButton* btnTisk;
};

// Opens the window for the offer of Nabidky row `offerId` (its card or the list).
void ShowOfferVersions(qint64 offerId);
// An earlier version (a NabidkyVerze row) on a read-only offer card; -1 when it is gone.
int ViewOfferVersion(qint64 versionId);
