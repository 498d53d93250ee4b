/*
 * Opens the bulk wizards and the move dialog on the rows marked in the price-list window. Marks
 * are copied out as IDs before a dialog opens, the dialog then runs modally, and the price list is
 * refreshed if the operation went through. Both wizards share openWizard and differ only in their
 * window class and kind.
 */
#include "pricelist/ui/BulkDialogs.h"

#include "pricelist/ui/PriceListWindow.h"
#include "pricelist/ui/TfrmNastavText.h"
#include "pricelist/ui/TfrmPreceneni.h"
#include "pricelist/ui/TfrmPresunZkopiruj.h"
#include "pricelist/ui/TfrmZasoby.h"
#include "store/DataModule.h"
#include "store/Ui.h"

#include <QApplication>

namespace {

InformationWindowFn g_information;

InformationWindowFn informationWindow()
{
    if (g_information)
        return g_information;
    // Fallback while no function is set: the lines are joined by carriage returns into one
    // message.
    return [](const QStringList& lines) { ui().information(lines.join(QLatin1Char('\r'))); };
}

QWidget* dialogParent()
{
    if (TfrmZasoby* window = priceListWindow(); window && window->isVisible())
        return window;
    // This may be null when no window of the program is active; the dialog then simply has no
    // parent.
    return QApplication::activeWindow();
}

// The marks of the price-list window in marking order.
QList<qint64> markedIds(const Dataset& rows)
{
    QList<qint64> ids;
    // A closed dataset counts as having no marks.
    if (!rows.isOpen())
        return ids;
    const int id = rows.requireField(QStringLiteral("ID"));
    for (int row : rows.markedRows())
        ids.append(rows.integer(row, id));
    return ids;
}

BulkSelection markedSelection(BulkRunMode mode)
{
    // WholeList matches neither branch and leaves both lists empty.
    BulkSelection s;
    s.mode = mode;
    if (mode == BulkRunMode::MarkedItems) {
        s.itemIds = markedIds(db().adqZasoby);
    } else if (mode == BulkRunMode::MarkedGroups) {
        const Dataset& groups = db().adqSkupiny;
        const int id = groups.requireField(QStringLiteral("ID"));
        const int nazev = groups.requireField(QStringLiteral("Nazev"));
        for (int row : groups.markedRows())
            s.groups.append({groups.integer(row, id), groups.text(row, nazev)});
    }
    return s;
}

// Window must take the wizard and a parent, and offer setInformationWindow and runResult. The
// wizard is declared first because the window keeps a reference to it and has to be destroyed
// before it.
template <typename Window> int openWizard(BulkWizard::Kind kind, BulkRunMode mode)
{
    BulkWizard wizard(kind, mode);
    // The marks are handed over before open(), so the wizard already has them when it starts.
    wizard.marks = markedSelection(mode);
    wizard.open();
    Window window(wizard, dialogParent());
    window.setInformationWindow(informationWindow());
    ui().exec(window);
    // Any result other than 0 is reported as -1.
    const int rc = window.runResult() == 0 ? 0 : -1;
    if (rc == 0 && mode != BulkRunMode::WholeList)
        RefreshPriceList();
    return rc;
}

} // namespace

int OpenRepricingWizard(BulkRunMode mode)
{
    return openWizard<TfrmPreceneni>(BulkWizard::Kind::Repricing, mode);
}

int OpenBulkTextWizard(BulkRunMode mode)
{
    return openWizard<TfrmNastavText>(BulkWizard::Kind::BulkText, mode);
}

int OpenMoveDialog(MoveKind kind, qint64 sheetId)
{
    const QList<qint64> ids =
        markedIds(kind == MoveKind::GroupsToSheet ? db().adqSkupiny : db().adqZasoby);
    TfrmPresunZkopiruj dialog(kind, ids, sheetId, dialogParent());
    const int result = ui().exec(dialog);
    // Shown whatever the dialog returned, so the lines of a move that was not accepted still reach
    // the user.
    if (!dialog.result().lines.isEmpty())
        informationWindow()(dialog.result().lines);
    if (result == QDialog::Accepted)
        RefreshPriceList();
    return result;
}

void setBulkInformationWindow(InformationWindowFn show)
{
    // Setting an empty function brings the plain message back.
    g_information = std::move(show);
}
