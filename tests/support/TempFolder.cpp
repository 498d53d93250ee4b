/*
 * Lays out a test's folders inside a QTemporaryDir, which by default removes them with the
 * TempFolder, and builds other paths from directories fixed at compile time.
 */
#include "tests/support/TempFolder.h"

#include "store/AppState.h"

#include <QDir>

TempFolder::TempFolder()
{
    m_path = m_dir.path() + QLatin1Char('/');
}

void TempFolder::useAsDataFolder(const QString& firm)
{
    AppState& s = app();
    // Set first because the print and lock folders are derived from it.
    s.dataFolder = m_path + QStringLiteral("DATA/");
    s.printFolder = s.dataFolder + QStringLiteral("PRINT/");
    s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
    s.tempFolder = m_path + QStringLiteral("TEMP/");
    s.backupFolder = m_path + QStringLiteral("ZALOHY/");
    s.currentFirm = firm;
    for (const QString& f :
         {s.dataFolder, s.printFolder, s.lockFolder, s.tempFolder, s.backupFolder})
        QDir().mkpath(f);
}

QString sharedDataPath(const QString& relative)
{
    return QStringLiteral(TARVEL_SHARED_DIR "/data/") + relative;
}

QString builtProgramFolder()
{
    return QStringLiteral(TARVEL_BIN_DIR "/");
}
