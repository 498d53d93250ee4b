/*
 * Opening a firm is one fixed sequence on the shared connection db().agenda: close it, open it at
 * the current firm's location, check the version, make sure a sheet exists, then load profile,
 * settings, mail settings and the firm's name through it. The later steps read what the earlier
 * ones prepared, so the order matters. A DbError from one of them ends the sequence, is reported
 * and gives -1.
 */
#include "app/FirmDatabase.h"

#include "app/AppWindows.h"
#include "pricelist/Sheets.h"
#include "printing/MailSettings.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DatabaseVersion.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/Locks.h"
#include "store/Paths.h"
#include "store/ServerLogin.h"
#include "store/Ui.h"

#include <QFileInfo>

namespace {
const QString kOpening = QStringLiteral("Inicializace databáze\rprosím čekejte...");
}

namespace {

// Leaves a firm with sheets untouched and gives an empty Sklady table its "List 1". A failed
// insert is shown but not passed on, so OpenFirmDatabase carries on.
void ensureFirstSheet()
{
    Connection& c = db().agenda;
    const Dataset sheets = c.query(QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi"));
    if (!sheets.isEmpty())
        return;
    if (c.execute(QStringLiteral("INSERT INTO Sklady (Poradi, Nazev) VALUES(:Poradi, :Nazev)"),
                  {{Col::Poradi, 1}, {Col::Nazev, QStringLiteral("List 1")}}) < 1) {
        ui().error(saveFailedMessage(QStringLiteral("Sklady")));
        return;
    }
    // @@IDENTITY is the key of the last insert on this connection, so it is read before anything
    // else is inserted.
    const qint64 id = c.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    const Dataset again = c.query(QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi"));
    if (again.find(Col::ID, id) < 0) {
        ui().error(QString::fromUtf8(kNotFoundAfterInsert));
        return;
    }
    CreateBasicGroup(id);
}

} // namespace

int OpenFirmDatabase()
{
    AppState& s = app();
    try {
        WorkingScope working(kOpening);
        s.stampsSuspended = false;
        const DatabaseLocation location = s.firmLocation();
        // Nobody else has a firm file open: the old stamps mean nothing any more.
        if (!location.onServer() &&
            FileLock::removeIfFree(Connection::engineLockPath(resolvePathCase(location.file))))
            ResetChangeStamps();
        db().agenda.close();
        openDatabase(db().agenda, location);
        // Checked with the connection open: a restore that starts later sees it.
        if (exclusiveOperationElsewhere() || CheckFirmVersion() != 0) {
            db().agenda.close();
            return -1;
        }
        ensureFirstSheet();
        LoadFirmProfile();
        LoadSettings();
        mailSettings() = readMailSettings(db().agenda);
        // A firm just created has no value 1 yet; the name is then empty until FirmList::open
        // writes one.
        const Dataset name =
            db().agenda.query(QStringLiteral("SELECT * FROM Nastaveni WHERE IDHodnoty = 1"));
        s.firmName = name.isEmpty() ? QString() : name.text(0, Col::Hodnota);
        windows().showFirmName(s.firmName);
    } catch (const DbError& e) {
        reportEngineError(e); // the working window is gone by now
        return -1;
    }
    return 0;
}
