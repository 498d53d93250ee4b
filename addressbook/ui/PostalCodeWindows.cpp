/*
 * Opens the postal-code list and card, and ties a form's code and place edits to them. The list
 * works on the shared query db().globalFree1, which can stay open after a choice so that the
 * caller reads the row from it. The helper button does so and then closes the query; leaving the
 * code edit looks the place up without a window.
 */
#include "addressbook/ui/PostalCodeWindows.h"

#include "addressbook/PostalCodes.h"
#include "addressbook/ui/TfrmPsc.h"
#include "addressbook/ui/TfrmPscDetail.h"
#include "store/DataModule.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

#include <QApplication>
#include <optional>

namespace {
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}
} // namespace

int ChoosePostalCode(int mode, bool closeAfter)
{
    int result = QDialog::Rejected;
    {
        // An optional lets reset() end the wait notice before the modal window runs, while an
        // exception during loading still ends it.
        std::optional<WorkingScope> working(
            std::in_place, QStringLiteral("Načítám seznam PSČ\rprosím čekejte..."));
        OpenPostalCodeList();
        TfrmPsc window(mode, dialogParent());
        working.reset();
        result = ui().exec(window);
    }
    // The inner block has destroyed the window by now, but the query is not closed yet.
    RememberPostalCodeListState();
    if (closeAfter)
        DataModule::closeFree(db().globalFree1);
    return result;
}

int EditPostalCode(CardMode mode)
{
    // On false `values` stays as it was; on true it holds what the card's edits contained.
    return EditPostalCode(mode, [](PostalCodeValues& values, bool canSave) {
        TfrmPscDetail card(dialogParent());
        card.setValues(values);
        card.setCanSave(canSave);
        if (ui().exec(card) != QDialog::Accepted)
            return false;
        values = card.values();
        return true;
    });
}

QWidget* attachPostalCodeHelpers(QLineEdit* psc, QLineEdit* misto, QWidget* parent)
{
    QObject::connect(psc, &QLineEdit::editingFinished, psc, [psc, misto] {
        if (psc->text().trimmed().isEmpty() || !misto->text().isEmpty() || psc->isReadOnly())
            return;
        runCommand([psc, misto] {
            QString place;
            if (LookupPlace(psc->text(), place))
                misto->setText(place);
        });
    });
    auto* choose = new QToolButton(parent);
    choose->setObjectName(QStringLiteral("btnVyberPsc"));
    choose->setText(QStringLiteral("..."));
    choose->setToolTip(QStringLiteral("Výběr PSČ a Místa ze seznamu"));
    QObject::connect(choose, &QToolButton::clicked, choose, [psc, misto] {
        runCommand([psc, misto] {
            if (ChoosePostalCode(1, false) == QDialog::Accepted && db().globalFree1.isOpen() &&
                !db().globalFree1.eof()) {
                psc->setText(db().globalFree1.text(QStringLiteral("PSC")));
                misto->setText(db().globalFree1.text(QStringLiteral("Misto")));
            }
            // Runs after a cancel too, because the list was opened with closeAfter false.
            DataModule::closeFree(db().globalFree1);
        });
    });
    return choose;
}
