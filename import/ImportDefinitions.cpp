/*
 * Keeps the saved import definitions in the Import table and holds the one data source open for
 * importing. A definition goes from the current row of a Dataset into an ImportDefinitionEdit,
 * through the caller's form and back to the database as parameters. The second half works on a
 * connection shared by the whole program: OpenImportSource() has to succeed before table names or
 * columns can be asked for, otherwise those calls return -1. The last function puts the demo files
 * in place and points the stored definitions at them.
 */
#include "import/ImportDefinitions.h"

#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Locks.h"
#include "store/RecordLock.h"
#include "store/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kId = QStringLiteral("ID");

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The keys have to match the placeholders of both kInsert and the UPDATE in
// EditImportDefinition(). Names are cut to 50 characters.
QVariantMap definitionParams(const ImportDefinitionEdit& edit, const QString& text)
{
    return {{QStringLiteral("TypOperace"), edit.kind},
            {QStringLiteral("Nastaveni"), text},
            {QStringLiteral("Nazev"), edit.name.left(50)},
            {QStringLiteral("Popis"), edit.description}};
}

const QString kInsert = QStringLiteral(
    "INSERT INTO Import (TypOperace, Nastaveni, Nazev, Popis) VALUES (:TypOperace, :Nastaveni, "
    ":Nazev, :Popis)");

} // namespace

void LoadImportDefinitions(Dataset& list)
{
    list.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Import"));
    list.open();
}

bool importListButtonsEnabled(const Dataset& list)
{
    return list.isOpen() && !list.isEmpty();
}

// Runs the form for a new, edited or copied definition and stores the result. Only Edit locks the
// row and updates it; another mode than New or Edit fills the form from the current row and then
// inserts a new one. Returns -1 on failure and 0 otherwise, also when the form is cancelled.
int EditImportDefinition(Dataset& list, ImportDefinitionEdit::Mode mode, int kind,
                         const ImportDefinitionForm& form)
{
    using Mode = ImportDefinitionEdit::Mode;
    if (mode != Mode::New && !refreshBeforeEdit(list))
        return -1;

    ImportDefinitionEdit edit;
    edit.mode = mode;
    edit.kind = kind;
    edit.settings.sourceType = ImportSourceType::Access;
    edit.settings.setDefaults(kind);

    // Declared at function level so that it lives through the form and the UPDATE.
    RecordLock lock;
    qint64 id = -1;
    if (mode != Mode::New) {
        id = list.integer(kId);
        if (mode == Mode::Edit) {
            switch (lock.open(QString::fromLatin1(LockPart::Import), id)) {
            case RecordLock::Result::Failed:
                return -1;
            case RecordLock::Result::Held:
                // The form still opens, but with OK disabled. Saving below does not look at this
                // flag again and relies on the form to keep to it.
                edit.okEnabled = false;
                break;
            case RecordLock::Result::Taken:
                break;
            }
        }
        edit.name = list.text(QStringLiteral("Nazev"));
        edit.description = list.text(QStringLiteral("Popis"));
        edit.text = list.text(QStringLiteral("Nastaveni"));
        LoadImportSettings(kind, edit.text, edit.settings, db().agenda);
        edit.listColumns = true;
    }

    if (!form(edit))
        return 0;

    // Only these two kinds have their text rebuilt from edit.settings; for others the text in
    // edit.text is stored.
    const QString text = kind == ImportKind::PriceList || kind == ImportKind::Addresses
                             ? SaveImportSettings(edit.settings)
                             : edit.text;
    const QVariantMap params = definitionParams(edit, text);
    if (mode == Mode::Edit) {
        if (!updateRow(db().agenda,
                       QStringLiteral("UPDATE Import SET TypOperace = :TypOperace, Nastaveni = "
                                      ":Nastaveni, Nazev = :Nazev, Popis = :Popis WHERE ID = ") +
                           QString::number(id),
                       params))
            return -1;
        RequeryAndRelocate(list);
        return 0;
    }
    const qint64 newId = insertRow(db().agenda, kInsert, params);
    if (newId < 0)
        return -1;
    // The row is already stored here, so -1 means only that the list could not be moved to it.
    return relocateToNewRow(list, newId) ? 0 : -1;
}

int DeleteImportDefinition(Dataset& list)
{
    if (!importListButtonsEnabled(list))
        return -1;
    if (!refreshBeforeEdit(list))
        return -1;
    const qint64 id = list.integer(kId);
    if (!canDeleteRecord(QString::fromLatin1(LockPart::Import), id))
        return -1;
    if (!ui().confirm(S(ImportMessages::DeleteAsk)))
        return -1;
    // Has to be asked for before the DELETE, while the list still stands on the row. A negative
    // value means there is no row to move to.
    const qint64 successor = NextRecordID(list, kId);
    db().agenda.execute(QStringLiteral("DELETE FROM Import WHERE ID = ") + QString::number(id));
    list.requery();
    if (successor >= 0)
        list.locate(kId, successor);
    return 0;
}

// Stores a definition without form or list and returns what insertRow() gives, negative on
// failure.
qint64 InsertImportDefinition(int kind, const QString& name, const QString& description,
                              const QString& settingsText)
{
    ImportDefinitionEdit edit;
    edit.kind = kind;
    edit.name = name;
    edit.description = description;
    return insertRow(db().agenda, kInsert, definitionParams(edit, settingsText));
}

// Tries the key as an ID first, then as a name, so "12" finds ID 12 before a definition called
// "12". Moves the list to the match and returns its row, or -1.
int findImportDefinition(Dataset& list, const QString& key)
{
    bool isNumber = false;
    const qint64 id = key.trimmed().toLongLong(&isNumber);
    if (isNumber && list.locate(kId, id))
        return list.currentRow();
    if (list.locate(QStringLiteral("Nazev"), key.trimmed()))
        return list.currentRow();
    return -1;
}

// ---------------------------------------------------------------- source connection

namespace {

struct SourceConnection {
    std::unique_ptr<ImportSource> source;
    QString file;
    ImportSourceType type = ImportSourceType::Access;
    QString error;
};

// Built on first use, so it does not depend on the order in which static objects of other sources
// are initialised.
SourceConnection& connection()
{
    static SourceConnection c;
    return c;
}

// Empty unless setImportSourceOpener() was called; openImportSource() is used then.
ImportSourceOpener& opener()
{
    static ImportSourceOpener o;
    return o;
}

} // namespace

int OpenImportSource(const QString& file, ImportSourceType type)
{
    SourceConnection& c = connection();
    // The old source goes first, so after a failed open none is left. Pointers obtained from
    // importSource() before this call are no longer valid.
    c.source.reset();
    c.error.clear();
    c.file = file;
    c.type = type;
    try {
        c.source = opener() ? opener()(file, type) : openImportSource(file, type);
    } catch (const ImportError& e) {
        c.error = e.message();
        return -1;
    } catch (const std::exception& e) {
        c.error = QString::fromLocal8Bit(e.what());
        return -1;
    }
    // An opener that returns null without throwing also gives -1, but leaves the error text empty.
    return c.source ? 0 : -1;
}

void setImportSourceOpener(ImportSourceOpener o)
{
    opener() = std::move(o);
}

void CloseImportSource()
{
    connection().source.reset();
}

// The connection keeps ownership; the pointer is good only until the next OpenImportSource() or
// CloseImportSource().
ImportSource* importSource()
{
    return connection().source.get();
}

QString importSourceError()
{
    return connection().error;
}

// For dBase and text files the name is matched without regard to case and returned in the source's
// spelling. Without a match the first table is taken, and the definition's own name only when the
// source lists none.
QString resolveSourceTable(ImportSource& source, const ImportDefinitionSettings& settings)
{
    if (settings.sourceType == ImportSourceType::DBase ||
        settings.sourceType == ImportSourceType::Text) {
        const QStringList tables = source.tables();
        const QString own = definitionTableName(settings);
        for (const QString& t : tables)
            if (t.compare(own, Qt::CaseInsensitive) == 0)
                return t;
        return tables.value(0, own);
    }
    return settings.tableName;
}

// An ImportError gives an empty list and still 0; -1 means only that no source is open.
int sourceTableNames(QStringList& names)
{
    ImportSource* source = importSource();
    if (!source)
        return -1;
    try {
        names = source->tables();
    } catch (const ImportError&) {
        names.clear();
    }
    return 0;
}

// The columns are assigned only on success, so after -1 the caller's list is unchanged.
int FillSourceColumns(const ImportDefinitionSettings& settings, QStringList& columns)
{
    ImportSource* source = importSource();
    if (!source)
        return -1;
    if (settings.sourceType == ImportSourceType::Text && !QFileInfo(settings.fileName).isFile())
        return -1;
    WorkingScope working(S(ImportMessages::StructureWorking));
    try {
        columns = source->columns(resolveSourceTable(*source, settings));
    } catch (const ImportError& e) {
        ui().error(S(ImportMessages::StructureError) + QStringLiteral("\r\r") + e.message() +
                   QStringLiteral("\r\r") + S(ImportMessages::StructureNote));
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- demonstration

const char* const kDemoImportFolderToken = "%DEMO_IMPORT%/";

// The folder has to end with a separator, because file names are appended to it directly and it
// replaces a token that ends in one: "%DEMO_IMPORT%/a.dbf" with "C:/Demo/" becomes
// "C:/Demo/a.dbf".
bool installDemoImportFiles(Connection& firm, const QString& samples, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QDir from(samples);
    for (const QString& name : from.entryList(QDir::Files)) {
        // QFile::copy() does not overwrite, so an older copy has to be removed first.
        QFile::remove(folder + name);
        QFile::copy(from.filePath(name), folder + name);
    }
    // Touches all definitions, but those without the token keep their text, so running it again
    // changes nothing more.
    firm.execute(
        QStringLiteral("UPDATE Import SET Nastaveni = replace(Nastaveni, :Token, :Folder)"),
        {{QStringLiteral("Token"), QString::fromLatin1(kDemoImportFolderToken)},
         {QStringLiteral("Folder"), folder}});
    return true;
}
