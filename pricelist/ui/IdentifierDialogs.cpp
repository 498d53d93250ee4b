/*
 * Opens the identifier editor, the identifier list and the identifier card. Editing one identifier
 * refreshes the list, locks the record, then shows the card until it is cancelled or its code
 * passes the duplicate check, and only then saves.
 */
#include "pricelist/ui/IdentifierDialogs.h"

#include "pricelist/Identifiers.h"
#include "pricelist/ui/TfrmEditorIdentif.h"
#include "pricelist/ui/TfrmIdentifDetail.h"
#include "pricelist/ui/TfrmSezIdentif.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Locks.h"
#include "store/RecordLock.h"
#include "store/Ui.h"

#include <QApplication>

int EditIdentifierList(QString& string, bool show)
{
    Dataset codes(identifierTableFields());
    loadIdentifierTable(codes, string);
    if (!show)
        return -1;
    TfrmEditorIdentif editor(codes, QApplication::activeWindow());
    const int result = ui().exec(editor);
    if (result == QDialog::Accepted)
        string = editor.identifierString();
    return result;
}

int ChooseIdentifier(int mode, QString* code)
{
    Dataset& list = openIdentifierList();
    int result = QDialog::Rejected;
    {
        // The window goes out of scope before the list it shows is closed below.
        TfrmSezIdentif window(mode, list, QApplication::activeWindow());
        result = ui().exec(window);
    }
    if (result == QDialog::Accepted && code && !list.eof())
        *code = list.text(Col::Zkratka);
    DataModule::closeFree(list);
    return result;
}

int EditIdentifier(CardMode mode)
{
    return EditIdentifier(mode, db().agendaFree1);
}

int EditIdentifier(CardMode mode, Dataset& list)
{
    const bool adding = mode == CardMode::New;
    // The refresh runs for a new identifier too, but its failure stops only an edit, which needs
    // the current row.
    if (RequeryAndRelocate(list) != 0 && !adding) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return QDialog::Rejected;
    }
    if (!adding && list.eof())
        return QDialog::Rejected;

    TfrmIdentifDetail card(QApplication::activeWindow());
    RecordLock lock;
    // Stays -1 for a new identifier; the duplicate check and the save both receive it.
    qint64 id = -1;
    QString originalCode;
    if (!adding) {
        id = list.integer(Col::ID);
        const RecordLock::Result locked = lock.open(QString::fromLatin1(LockPart::SezIdentif), id);
        if (locked == RecordLock::Result::Failed)
            return QDialog::Rejected;
        // A record held elsewhere still opens, but read-only; only a failed lock attempt ends
        // here.
        card.setReadOnly(locked == RecordLock::Result::Held);
        const IdentifierValues values = identifierValuesOf(list);
        originalCode = values.zkratka;
        card.setValues(values);
    }

    for (;;) {
        const int result = ui().exec(card);
        if (result != QDialog::Accepted)
            return result;
        const IdentifierValues values = card.values();
        // An edit that keeps its code skips the duplicate check. The comparison is case-sensitive,
        // so changing "ab" to "AB" is checked.
        const bool unchanged = !adding && values.zkratka == originalCode;
        if (!unchanged && identifierCodeExists(values.zkratka, id)) {
            showIdentifierCodeTaken(values.zkratka);
            // The same card object is shown again, so the user corrects the code without the
            // values being set anew.
            continue;
        }
        saveIdentifier(list, id, values);
        return result;
    }
}
