/*
 * Brings an opened database up to the version this program expects, and judges whether a file may
 * replace one. The two Check functions pass their version number, step list and table list to one
 * common routine, which refuses a newer database, accepts an equal one and converts an older one.
 * The file check runs the same steps on a separate connection, but reports problems as text
 * instead of warning or throwing. In both paths the version number is written only after the
 * columns and tables have been added.
 */
#include "store/DatabaseVersion.h"

#include "store/Locks.h"

#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "store/Schema.h"
#include "store/Ui.h"

#include <QFileInfo>
#include <QList>
#include <QVariant>

namespace {

// One column added to one table. The presence of the column decides whether the step runs, so
// `alter` and `fill` are executed together or skipped together.
struct UpgradeStep {
    const char* table;
    const char* column;
    const char* alter;
    const char* fill;  // fills the new column of the existing rows
    const char* param; // parameter of `fill`
    // Bound to `param` when `fill` runs, so rows that existed before the step get this value in
    // the new column.
    QVariant value;
};

// In the order they are applied.
const QList<UpgradeStep>& globalSteps()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<UpgradeStep> steps = {
        {"Poznamky", "Vyrizeno", "ALTER TABLE Poznamky ADD COLUMN Vyrizeno BIT",
         "UPDATE Poznamky SET Vyrizeno = :Vyrizeno", "Vyrizeno", false},
    };
    return steps;
}

// A table may occur more than once, as NabPolozky does: every column is tested and added by its
// own step, so a file that already has Identif but not Volitelna gets only the latter.
const QList<UpgradeStep>& firmSteps()
{
    // Text columns accept the empty text as they are: nothing has to allow it.
    static const QList<UpgradeStep> steps = {
        {"NabPolozky", "Identif",
         "ALTER TABLE NabPolozky ADD COLUMN Identif TEXT(255) WITH COMPRESSION",
         "UPDATE NabPolozky SET Identif = :Identif", "Identif", QString(QLatin1String(""))},
        {"SezIdentif", "Nepouzivat", "ALTER TABLE SezIdentif ADD COLUMN Nepouzivat BIT",
         "UPDATE SezIdentif SET Nepouzivat = :Nepouzivat", "Nepouzivat", false},
        {"NabSablony", "Nadpis",
         "ALTER TABLE NabSablony ADD COLUMN Nadpis TEXT(50) WITH COMPRESSION",
         "UPDATE NabSablony SET Nadpis = :Nadpis", "Nadpis", QStringLiteral("Nabídka")},
        {"Zasoby", "Obrazek", "ALTER TABLE Zasoby ADD COLUMN Obrazek TEXT(30) WITH COMPRESSION",
         "UPDATE Zasoby SET Obrazek = :Obrazek", "Obrazek", QString(QLatin1String(""))},
        // Version 7: offer versions (every existing offer is its version 1; the
        // tables of the earlier versions follow below) and optional items.
        {"Nabidky", "Verze", "ALTER TABLE Nabidky ADD COLUMN Verze INTEGER",
         "UPDATE Nabidky SET Verze = :Verze", "Verze", 1},
        {"NabPolozky", "Volitelna", "ALTER TABLE NabPolozky ADD COLUMN Volitelna BIT",
         "UPDATE NabPolozky SET Volitelna = :Volitelna", "Volitelna", false},
    };
    return steps;
}

// Adds the columns an older database lacks, each with its value in the rows.
void applyUpgradeSteps(Connection& connection, const QList<UpgradeStep>& steps)
{
    for (const UpgradeStep& step : steps) {
        const QString table = QLatin1String(step.table);
        if (connection.hasColumn(table, QLatin1String(step.column)))
            continue;
        connection.execute(QLatin1String(step.alter));
        // This has to follow the ALTER, because the UPDATE names the column just created. It has
        // no WHERE and so reaches all rows of the table.
        connection.execute(QString::fromUtf8(step.fill), {{QLatin1String(step.param), step.value}});
    }
}

// Returns 0 when the database may be used and -1 after a warning was shown; engine errors and
// missing main tables leave as DbError. With expected 7, a stored 8 is refused, 7 returns at once
// and 6 is converted.
int checkVersion(Connection& connection, DatabaseKind kind, int expected, const QString& newerHead,
                 const QList<UpgradeStep>& steps, const QList<TableDef>& tables)
{
    // Comes before the version is read, so a foreign file is reported by its missing table and not
    // by a failed SELECT on Verze.
    requireMainTables(connection, kind);
    const int stored = readDatabaseVersion(connection);
    // `newerHead` ends inside an open bracket which this text completes: stored 8 and expected 7
    // give "(IDMAINDB 8, IDPRG 7)".
    if (stored > expected) {
        ui().warning(newerHead + QString::number(stored) + QStringLiteral(", IDPRG ") +
                     QString::number(expected) + QStringLiteral("). Nyní používáte verzi ") +
                     QLatin1String(AppState::ProgramVersion) +
                     QStringLiteral(" - proveďte update programu") + QStringLiteral("\r\r") +
                     QStringLiteral("Pokud používáte program v síti, na všech stanicích musí "
                                    "být stejná verze programu."));
        return -1;
    }
    if (stored == expected)
        return 0;

    // Taken before the probe, which closes a file connection; the path is needed again to reopen
    // it.
    const QString path = connection.path();
    const bool server = connection.isServer(); // the probe keeps a server connection open
    if (IsDatabaseInUse(connection, Connection::engineLockPath(path))) {
        ui().warning(QStringLiteral(
            "Program nyní potřebuje upravit strukturu databáze na novější verzi, na některé "
            "stanici v síti je však program stále spuštěný. Ukončete na všech stanicích tento "
            "program a zkuste to znovu."));
        return -1;
    }
    // A file connection was closed by the probe and must be opened again before the first step; a
    // server connection is still open.
    if (!server)
        connection.open(path);
    {
        const WorkingScope working(QStringLiteral("Probíhá převod databáze\rprosím čekejte..."));
        applyUpgradeSteps(connection, steps);
        // Tables an upgrade adds, created empty when missing.
        const QStringList present = connection.tables();
        // Tables with `sinceVersion` 0 are left out here: they do not count as added by an
        // upgrade. Names are compared without case, so a table stored in other letters is not
        // created twice.
        for (const TableDef& table : tables) {
            if (table.sinceVersion == 0 || present.contains(table.name, Qt::CaseInsensitive))
                continue;
            connection.execute(createTableStatement(table, expected));
            for (const QString& statement : createIndexStatements(table))
                connection.execute(statement);
        }
    }
    // Without a WHERE every row of Verze gets the number, so it does not matter which row a later
    // read takes.
    connection.execute(QStringLiteral("UPDATE Verze SET VerID = :VerID"),
                       {{QStringLiteral("VerID"), expected}});
    return 0;
}

} // namespace

// A NULL in VerID reads as 0, because Dataset::integer gives 0 for null, and such a database then
// counts as older than the program.
int readDatabaseVersion(Connection& connection)
{
    const Dataset verze = connection.query(QStringLiteral("SELECT * FROM Verze"));
    if (verze.isEmpty())
        throw DbError(QStringLiteral("Tabulka \"Verze\" databáze %1 neobsahuje žádný záznam.")
                          .arg(connection.path()));
    return int(verze.integer(0, QStringLiteral("VerID")));
}

int CheckGlobalVersion()
{
    return checkVersion(db().global, DatabaseKind::Global, kGlobalDatabaseVersion,
                        QStringLiteral("Hlavní databáze je novější verze než spouštěný program "
                                       "(IDMAINDB "),
                        globalSteps(), globalTables());
}

// The name of the current firm goes into the warning, so app().currentFirm must already name the
// database open on db().agenda.
int CheckFirmVersion()
{
    return checkVersion(db().agenda, DatabaseKind::Firm, kFirmDatabaseVersion,
                        QStringLiteral("Databáze firmy [") + app().currentFirm +
                            QStringLiteral("] je novější verze než spouštěný program (IDDB "),
                        firmSteps(), firmTables());
}

// Both lists contain Verze, since the version check reads that table right after this list has
// been verified.
const QStringList& mainTables(DatabaseKind kind)
{
    static const QStringList global = {QStringLiteral("Verze"), QStringLiteral("KonfigTab"),
                                       QStringLiteral("Login"), QStringLiteral("Poznamky"),
                                       QStringLiteral("Mista")};
    static const QStringList firm = {
        QStringLiteral("Verze"),   QStringLiteral("Nastaveni"),  QStringLiteral("Adresar"),
        QStringLiteral("Sklady"),  QStringLiteral("Skupiny"),    QStringLiteral("Zasoby"),
        QStringLiteral("Nabidky"), QStringLiteral("NabPolozky"), QStringLiteral("NabSablony")};
    return kind == DatabaseKind::Global ? global : firm;
}

// Stops at the first missing table in list order, so the message names one table even if several
// are absent.
void requireMainTables(Connection& connection, DatabaseKind kind)
{
    const QStringList present = connection.tables();
    for (const QString& table : mainTables(kind)) {
        if (!present.contains(table, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Databázi \"%1\" nelze otevřít: chybí v ní tabulka "
                                         "\"%2\" - databáze je poškozená nebo nepatří tomuto "
                                         "programu.")
                              .arg(connection.path(), table));
    }
}

// The tests run from cheap to thorough, and the first failure returns its reason. Nothing in the
// file is altered until its version has been accepted; a refusal after that point can leave the
// file partly upgraded.
QString checkDatabaseFile(const QString& path, DatabaseKind kind)
{
    const bool global = kind == DatabaseKind::Global;
    const int expected = global ? kGlobalDatabaseVersion : kFirmDatabaseVersion;
    const QString what = global ? QStringLiteral("globální databáze programu")
                                : QStringLiteral("databáze firmy tohoto programu");
    // QFileInfo gives size 0 for a missing file too, so both cases end here. SQLite would open a
    // zero-length file as a valid empty database.
    if (QFileInfo(path).size() == 0)
        return QStringLiteral("Soubor je prázdný - není to ") + what + QLatin1Char('.');
    try {
        Connection connection;
        connection.open(path);
        const QString check = connection.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok"))
            return QStringLiteral("Soubor je poškozený (kontrola databáze: ") + check +
                   QStringLiteral(").");
        // This list is used twice: for the main tables here and below to find the other tables to
        // create.
        const QStringList present = connection.tables();
        for (const QString& table : mainTables(kind)) {
            if (!present.contains(table, Qt::CaseInsensitive))
                return QStringLiteral("Soubor není ") + what +
                       QStringLiteral(" (chybí tabulka \"") + table + QStringLiteral("\").");
        }
        const QVariant stored = connection.scalar(QStringLiteral("SELECT VerID FROM Verze"));
        const int version = stored.toInt();
        // toInt gives 0 for a text that is not a number, so that case is refused here together
        // with zero and negative versions.
        if (!stored.isValid() || version < 1)
            return QStringLiteral("Soubor není ") + what +
                   QStringLiteral(" (neznámá verze databáze).");
        if (version > expected)
            return QStringLiteral("Databáze ze zálohy je novější verze (") +
                   QString::number(version) + QStringLiteral(") než tento program (") +
                   QString::number(expected) + QStringLiteral("). Nyní používáte verzi ") +
                   QLatin1String(AppState::ProgramVersion) +
                   QStringLiteral(" - proveďte update programu.");
        // The restored file is used as a plain database, whatever mode it was saved in.
        connection.scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
        // Opened as the program opens it (this file is the restore's own copy):
        // tables that are not among the main ones but missing from an older file
        // made as a new database of its version has them, an older version
        // upgraded, and then every table and column of the version there.
        const QList<TableDef>& tables = global ? globalTables() : firmTables();
        for (const TableDef& table : tables) {
            if (present.contains(table.name, Qt::CaseInsensitive))
                continue;
            // Takes the version of the file, not the expected one, so that the upgrade steps below
            // still find their columns missing and add them. Unlike checkVersion, this loop
            // ignores `sinceVersion`.
            connection.execute(createTableStatement(table, version));
            for (const QString& statement : createIndexStatements(table))
                connection.execute(statement);
        }
        // Must precede the column test below, which measures the file against the current table
        // definitions.
        if (version < expected) {
            applyUpgradeSteps(connection, global ? globalSteps() : firmSteps());
            connection.execute(QStringLiteral("UPDATE Verze SET VerID = :VerID"),
                               {{QStringLiteral("VerID"), expected}});
        }
        for (const TableDef& table : tables) {
            // Read afresh for each table, so columns added by the steps above are seen.
            const QStringList columns = connection.columns(table.name);
            QStringList wanted;
            // The key column is not listed in `table.columns`, so it is added to the wanted names
            // separately.
            if (table.hasKey)
                wanted << QStringLiteral("ID");
            for (const ColumnDef& column : table.columns)
                wanted << column.name;
            for (const QString& column : std::as_const(wanted)) {
                if (!columns.contains(column, Qt::CaseInsensitive))
                    return QStringLiteral("Soubor není úplná ") + what +
                           QStringLiteral(" (v tabulce \"") + table.name +
                           QStringLiteral("\" chybí sloupec \"") + column + QStringLiteral("\").");
            }
        }
    } catch (const DbError& e) {
        return QStringLiteral("Soubor není ") + what + QStringLiteral(" nebo je poškozený: ") +
               e.message();
    }
    return QString();
}
