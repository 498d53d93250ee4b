/*
 * Builds a temporary installation for a test and ties the program's global state to it. The
 * constructor resets that state, copies the built Res folder and then sets up the program folders
 * on the copy; the destructor closes the databases and resets the state again. configure()
 * prepares the data folder and a matching Run.ini.
 */
#include "tests/support/ProgramFolder.h"

#include "app/Startup.h"
#include "store/AppState.h"
#include "store/DataModule.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(from).relativeFilePath(path);
        // Folders are made as they are met, so empty ones are copied too.
        if (it.fileInfo().isDir())
            QDir().mkpath(to + QLatin1Char('/') + rel);
        else
            QFile::copy(path, to + QLatin1Char('/') + rel);
    }
}

} // namespace

ProgramFolder::ProgramFolder()
{
    resetAppState();
    copyTree(builtProgramFolder() + QStringLiteral("Res"), programFolder() + QStringLiteral("Res"));
    InitProgramFolders(programFolder());
}

ProgramFolder::~ProgramFolder()
{
    // m_tmp is destroyed after this body, so the databases are closed before their folder goes.
    db().closeAll();
    resetAppState();
}

void ProgramFolder::writeRunIni(const QStringList& lines) const
{
    QFile f(runIni());
    if (f.open(QIODevice::WriteOnly))
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
}

void ProgramFolder::configure(const QString& firm, bool firstRun, bool setupPending) const
{
    QDir().mkpath(dataFolder());
    writeRunIni({QStringLiteral("[PATH]"), QStringLiteral("DataPath=") + dataFolder(),
                 QStringLiteral("[CONFIG]"), QStringLiteral("LastDBName=") + firm,
                 QStringLiteral("RunPrgFirst=") + (firstRun ? "1" : "0"),
                 QStringLiteral("RunPrgSetup=") + (setupPending ? "1" : "0")});
}
