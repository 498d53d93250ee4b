#pragma once

#include <QString>

class Connection;
class IniFile;
enum class DatabaseKind;
struct ServerLocation;

// Start-up, configuration and the orderly end of the program.

// Program folder (of the executable), its resources and where the program writes.
// With Res/ beside the program (the build tree, a portable copy) the resources are
// there and the program writes into its folder when it may. Installed as
// <prefix>/bin/ with <prefix>/share/tarvel/ (any prefix: /usr, an unpacked
// package) the resources are share/tarvel/ and the program writes only into
// ~/.local/share/Tarvel/, as it does when its folder is read-only.
// Sets app().programFolder, resFolder, writableFolder.
void InitProgramFolders(const QString& executableFolder);

// Reads Run.ini, settles the data folder and the folder layout, performs the
// set-up copying. 0 on success, non-zero when the program must end.
int LoadConfiguration();
// Sets the data folder (normalised) and derives the print, lock, temp and
// backup folders from it.
void SetDataFolder(const QString& folder);
// The longest data folder path (in bytes, with its closing slash) whose database
// files the engine can open: room is left for the longest file name the program
// keeps there.
int maxDataFolderBytes();
// The refusal of a data folder whose path is too long for the databases in it
// (with its length); empty when it fits.
QString dataFolderTooLong(const QString& folder);
// Writes DataPath, LastDBName, RunPrgFirst and RunPrgSetup into Run.ini.
void SaveConfiguration();
// Writes only [PATH] DataPath (redirecting the data folder).
bool SaveDataPathOnly(const QString& dataFolder);
QString runIniPath();

// Firms and the global database on a database server, as Run.ini names them:
//
//   [SERVER:FIRMA4]          one section per server firm; FIRMA4 stands for the
//   Host=db.firma.cz         firm as a file's base name does (CurrentFirm,
//   Port=5432                LastDBName, the documents folder)
//   Database=tarvel_firma4
//   User=novak
//   SslMode=verify-full      optional: libpq's sslmode
//   SslRootCert=/etc/...     optional: the certificate authority's file
//
//   [GLOBALSERVER]           the global database on a server (the same keys)
//
// Never a password. A section with a missing or unusable value, or a firm name
// that could not be a folder's name, is left out.
void ReadServerLocations(const IniFile& ini);
// Writes a server firm's section into Run.ini at once, or removes it; false when
// Run.ini cannot be written. app().serverFirms follows.
bool SaveServerFirm(const QString& firm, const ServerLocation& location);
bool RemoveServerFirm(const QString& firm);
// A name that can stand for a firm: letters, digits, "_" and "-", at most 50
// characters, and not GLOBAL.
bool isValidFirmName(const QString& firm);

// The whole start-up sequence after the windows exist; 0 = the program may run.
int RunStartup();
// The orderly end: Run.ini, profile, window placements, backup counter, then the
// application ends. Engine errors are reported and stop the remaining steps.
void EndProgram();

struct WindowPlacements;
// The placements of the four main windows: read at start-up, updated by the
// windows, written by EndProgram.
WindowPlacements& currentWindowPlacements();

// Copies every file matching the mask ("<folder>/*.*", "<folder>/*.rpo") into the
// folder, overwriting; true on success.
bool CopyFilesByMask(const QString& mask, const QString& targetFolder);
// Copies a template database; false after the program's message when the source
// is missing ("Nebyl nalezen zdrojový soubor ...") or the copy failed.
bool copyTemplate(const QString& source, const QString& target);

// Copies the pictures of the demonstration firm's items from the installation
// into its picture store (DOKUMENTY/DEMO/OBRAZKY/); run when DEMO.MDB is put in place.
void installDemoPictures();
// Copies the samples of the demonstration firm's import definitions into its
// documents and points the definitions at them (installDemoPictures does it too).
void installDemoImportSamples();

// Kind 1: documents of the address `id`; kind 2: of the offer `id`.
QString SharedDocumentFolder(int kind, qint64 id);
// A stored link: "%SDILENA_SLOZKA%" + name stands for a file in that folder.
QString resolveDocumentLink(const QString& link, int kind, qint64 id);
extern const char* const kSharedFolderToken; // "%SDILENA_SLOZKA%"

// Fills a new, empty server database with the contents of a template of Res/
// ("0001.res" a new firm, "0002.res" the global database) through a working copy
// in TempFolder, copied table by table and checked. False after the program's
// message (a missing template, a copy that is not whole); engine errors are
// DbError.
bool FillServerDatabase(Connection& target, const QString& templateName, DatabaseKind kind);

// The program's resource file, looked up without regard to case ("Res/0002.res").
QString resourcePath(const QString& relative);
