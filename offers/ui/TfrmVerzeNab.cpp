/*
 * Lists the versions of one offer and lets the user view an earlier one or print any of them. The
 * constructor builds the window and calls reload, which fills m_versions and the grid in the same
 * order. From then on the selected row is the link between them: chosen() turns it into an entry,
 * and updateButtons, showVersion and printVersion all start from that entry. ShowOfferVersions
 * opens the list, and ViewOfferVersion opens a single version on a card.
 */
#include "offers/ui/TfrmVerzeNab.h"

#include "offers/OfferCard.h"
#include "offers/OfferList.h"
#include "offers/ui/TfrmNabidkaKart.h"
#include "printing/OfferPrintData.h"
#include "printing/ui/PrintWindow.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/SmallDialogSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString amountText(double value)
{
    // The Czech locale is named explicitly, so the amounts get a decimal comma whatever the system
    // settings are.
    QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    return czech.toString(value, 'f', 2);
}

} // namespace

TfrmVerzeNab::TfrmVerzeNab(qint64 offerId, QWidget* parent) : QDialog(parent), m_offerId(offerId)
{
    setObjectName(QStringLiteral("frmVerzeNab"));
    grVerze = new QTableWidget(this);
    grVerze->setObjectName(QStringLiteral("grVerze"));
    grVerze->setColumnCount(5);
    grVerze->setHorizontalHeaderLabels({QStringLiteral("Verze"), QStringLiteral("Vystaveno"),
                                        QStringLiteral("Stav"), QStringLiteral("Celkem bez DPH"),
                                        QStringLiteral("Celkem s DPH")});
    grVerze->setSelectionBehavior(QAbstractItemView::SelectRows);
    grVerze->setSelectionMode(QAbstractItemView::SingleSelection);
    grVerze->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grVerze->verticalHeader()->hide();
    grVerze->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(grVerze, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(grVerze, &QTableWidget::cellDoubleClicked, this, [this] { showVersion(); });

    btnZobrazit = makeDialogButton(this, QStringLiteral("Zobrazit"), "btnZobrazit");
    btnTisk = makeDialogButton(this, QStringLiteral("Tisk"), "btnTisk");
    auto* btnZavrit = makeDialogButton(this, QStringLiteral("Zavřít"), "btnZavrit");
    connect(btnZobrazit, &QPushButton::clicked, this, &TfrmVerzeNab::showVersion);
    connect(btnTisk, &QPushButton::clicked, this, &TfrmVerzeNab::printVersion);
    connect(btnZavrit, &QPushButton::clicked, this, &QDialog::reject);

    auto* note = new QLabel(QStringLiteral("Dřívější verze jsou uložené tak, jak byly odeslány, "
                                           "a lze je jen zobrazit a vytisknout."),
                            this);
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnZobrazit);
    buttons->addWidget(btnTisk);
    buttons->addStretch(1);
    buttons->addWidget(btnZavrit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grVerze, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);
    installSmallDialogKeys(this);
    // Runs after both buttons exist, because selecting a row, and reload itself, call
    // updateButtons, which uses them.
    reload();
    resize(640, 320);
}

// Grid row r shows m_versions[r], and chosen() relies on that. Sorting the grid by itself would
// make the buttons act on another version.
void TfrmVerzeNab::reload()
{
    m_versions = listOfferVersions(m_offerId);
    const Dataset offer = db().agenda.query(
        QStringLiteral("SELECT Doklad FROM Nabidky WHERE ID = ") + QString::number(m_offerId));
    // If the offer's row is no longer found, the title simply has no number.
    setWindowTitle(QStringLiteral("Verze nabídky ") +
                   (offer.isEmpty() ? QString() : offer.text(0, 0).trimmed()));
    grVerze->setRowCount(int(m_versions.size()));
    const QStringList& states = offerStateTexts();
    for (int r = 0; r < m_versions.size(); ++r) {
        const OfferVersionEntry& e = m_versions[r];
        const QString number =
            QString::number(e.version) + (e.current ? QStringLiteral(" (aktuální)") : QString());
        // A missing issue date and a state number outside the known texts both give an empty cell
        // instead of an invalid index.
        const QStringList cells = {
            number, e.issued.isValid() ? e.issued.toString(QStringLiteral("d.M.yyyy")) : QString(),
            e.state >= 0 && e.state < states.size() ? states[e.state] : QString(),
            amountText(e.net), amountText(e.gross)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 3 and 4 hold the amounts and are aligned right so that their decimals line
            // up.
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grVerze->setItem(r, c, item);
        }
    }
    grVerze->resizeColumnsToContents();
    grVerze->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The last entry is preselected. With no versions there is nothing to select, and
    // updateButtons then disables both buttons.
    if (!m_versions.isEmpty())
        grVerze->selectRow(int(m_versions.size()) - 1);
    updateButtons();
}

// Null means that no row is chosen, so callers have to test it. The pointer leads into m_versions
// and holds only until that list is filled again.
const OfferVersionEntry* TfrmVerzeNab::chosen() const
{
    const int row = grVerze->currentRow();
    return row >= 0 && row < m_versions.size() ? &m_versions[row] : nullptr;
}

void TfrmVerzeNab::updateButtons()
{
    const OfferVersionEntry* e = chosen();
    // The current version is the one on the card (or opened from the list).
    btnZobrazit->setEnabled(e && !e->current);
    btnTisk->setEnabled(e != nullptr);
}

void TfrmVerzeNab::showVersion()
{
    const OfferVersionEntry* e = chosen();
    // This test repeats what the button state already says, because a double click on a row gets
    // here without the button.
    if (!e || e->current)
        return;
    runCommand([e] { ViewOfferVersion(e->id); });
}

void TfrmVerzeNab::printVersion()
{
    const OfferVersionEntry* e = chosen();
    if (!e)
        return;
    // The command works on its own copy of the entry and so does not depend on the list or the
    // selection while the print window is open.
    const OfferVersionEntry entry = *e;
    runCommand([entry] {
        // The current version is printed with no further preparation. For an earlier one, the
        // `printing` object must live until OpenPrintWindow returns, so both stay in one scope.
        if (entry.current) {
            OpenPrintWindow(1, QStringLiteral("TypSest=1"));
            return;
        }
        // The earlier version is printed as it was sent.
        const EarlierVersionPrint printing(entry.id);
        OpenPrintWindow(1, QStringLiteral("TypSest=1"));
    });
}

void ShowOfferVersions(qint64 offerId)
{
    TfrmVerzeNab window(offerId, QApplication::activeWindow());
    ui().exec(window);
}

int ViewOfferVersion(qint64 versionId)
{
    // The card is declared before the window that uses it, so it is destroyed after the window.
    OfferCard card;
    // A version that cannot be opened ends here with -1, before any window appears.
    if (card.openEarlierVersion(versionId) != 0)
        return -1;
    TfrmNabidkaKart window(card, QApplication::activeWindow());
    ui().exec(window);
    return 0;
}
