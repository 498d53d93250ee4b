#pragma once

#include "import/ImportSettings.h"
#include "import/ImportSource.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Connection;
class Dataset;

// The list of import definitions (table Import of the open firm) and what its
// buttons do, without the windows: the list page of the import window and the
// command line call these.

// Reads the definitions into `list` ("SELECT * FROM Import" on the firm).
void LoadImportDefinitions(Dataset& list);

// "Opravit", "Kopírovat" and "Vyjmout" are enabled exactly when the list has rows.
bool importListButtonsEnabled(const Dataset& list);

// What the definition window edits for one definition.
struct ImportDefinitionEdit {
    enum class Mode { New, Edit, Copy };
    Mode mode = Mode::New;
    int kind = ImportKind::PriceList;
    QString name;        // Nazev, at most 50 characters
    QString description; // Popis
    QString text;        // Nastaveni as stored (kinds other than 0 and 1 edit it as typed)
    ImportDefinitionSettings settings;
    bool okEnabled = true;    // false while another workstation edits the definition
    bool listColumns = false; // open the source and list its columns when shown
};
// The window: shown modally with the values; true on OK (its checks passed, see
// CheckImportDefinition), with the edited values in `edit`.
using ImportDefinitionForm = std::function<bool(ImportDefinitionEdit&)>;

// Adds (New), edits or copies the current definition of `list` through `form`.
// An edit takes the definition's record lock for as long as the window is open
// (another workstation's lock opens the window with OK disabled). On OK the row is
// updated or inserted and the list stands on it. 0 when the window was shown and
// closed, -1 when it was refused or storing failed (after the message).
int EditImportDefinition(Dataset& list, ImportDefinitionEdit::Mode mode, int kind,
                         const ImportDefinitionForm& form);

// "Vyjmout": re-reads the list (the refresh warning when the row is gone), refuses
// a definition in use elsewhere, asks, deletes and stands on the neighbour. 0 when
// deleted, -1 otherwise.
int DeleteImportDefinition(Dataset& list);

// Stores a new definition; its ID, or -1 after the save failure message.
qint64 InsertImportDefinition(int kind, const QString& name, const QString& description,
                              const QString& settingsText);

// The definition whose ID is `key`, else the first whose name is `key` (compared
// without regard to case): its row in `list` (the current row moves there), or -1.
int findImportDefinition(Dataset& list, const QString& key);

// ---- the import source connection (one per process, as the windows share it)

// Opens `file` as a source of `type`, closing the one open before: 0 connected, -1
// failed (no message; importSourceError() holds the reason).
int OpenImportSource(const QString& file, ImportSourceType type);
void CloseImportSource();
// What OpenImportSource opens files with: openImportSource, or a replacement that
// tests install (an empty function restores openImportSource).
using ImportSourceOpener =
    std::function<std::unique_ptr<ImportSource>(const QString& file, ImportSourceType type)>;
void setImportSourceOpener(ImportSourceOpener opener);
// The open source, or null.
ImportSource* importSource();
QString importSourceError();

// The table of the open source a definition reads: for dBase and text files the
// file's only table, otherwise the stored table or sheet name.
QString resolveSourceTable(ImportSource& source, const ImportDefinitionSettings& settings);

// The table names of the open source for TfrmDBTabulky; -1 when none is open.
int sourceTableNames(QStringList& names);

// The column names of the definition's table on the open source: -1 without a
// source (or a text file that does not exist), without a message; a reading error
// shows the structure message and gives -1. The working window shows meanwhile.
int FillSourceColumns(const ImportDefinitionSettings& settings, QStringList& columns);

// ---- the demonstration firm's definitions

// Their source files are named "%DEMO_IMPORT%/" + file name until the firm is put
// in place; then the sample files are copied into the firm's documents and the
// names point there.
extern const char* const kDemoImportFolderToken;
// Copies the files of `samples` into `folder` and rewrites the token in the
// definitions of `firm`. False when the folder cannot be made; the definitions
// then keep the token (their run reports the missing file).
bool installDemoImportFiles(Connection& firm, const QString& samples, const QString& folder);
