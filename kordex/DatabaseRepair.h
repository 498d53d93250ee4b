#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Compacting and checking of the database files of the data folder. The tool shares
// nothing with the main program but Run.ini and the files themselves, so it carries
// its own small SQLite code (collations included).
namespace kordex {

// Called now and then during a long repair; the window uses it to keep painting.
using ProgressHook = std::function<void()>;

// 0 on success, and then report says what the repair did ("FIRMA1.MDB:
// zkontrolováno bez chyb, zkomprimováno z 12,4 MB na 9,8 MB (uvolněno 2,6 MB).");
// otherwise message holds the text to show as an error and the database file is
// left exactly as it was.
struct RepairResult {
    int code = 0;
    QString message;
    QString report;
    bool ok() const { return code == 0; }
};

// A file size as the reports show it: "512 B", "12,4 kB", "9,8 MB", "1,2 GB".
QString sizeText(qint64 bytes);

// Compacts the database at path into "<base>.~~~" beside it, checks the copy and puts
// it in place of the original. Refuses a file that another process has open (its
// "<base>.ldb" lock file is held).
RepairResult RepairDatabase(const QString& path, const ProgressHook& progress = {});

// The engine lock file the main program holds beside an open database.
QString engineLockPath(const QString& databasePath);
// The temporary compacted copy: the path with its extension replaced by ".~~~".
QString temporaryPath(const QString& databasePath);

// Trimmed, with one trailing "/"; empty stays empty.
QString normalizeFolder(const QString& text);
// The text of an INI file (UTF-8, else Windows-1250 as older versions wrote it);
// empty when it cannot be read.
QString readIniText(const QString& iniPath);
// DataPath of section PATH of Run.ini at iniPath; empty when missing.
QString readDataPath(const QString& iniPath);
// The folder of the main program's resources: Res/ beside the program, else the
// installed <prefix>/share/tarvel/ beside <prefix>/bin/; with a trailing "/".
QString resourceFolder(const QString& programFolder);
// Run.ini beside the program when it has Res/ there (not installed) and its folder
// is writable, else in the user's data folder, as the main program decides.
QString runIniPath(const QString& programFolder);
// Names of the ".MDB" files of the folder (any letter case), sorted.
QStringList listDatabases(const QString& folder);

} // namespace kordex
