#include "kordex/DatabaseRepair.h"
#include "kordex/ServerMaintenance.h"
#include "kordex/TfrmKordex.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Správa databází"));
    // The menu entry and the icon of an installed program (share/applications, hicolor).
    QApplication::setDesktopFileName(QStringLiteral("cz.tarvel.Kordex"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("cz.tarvel.Kordex")));
    const QString programFolder = kordex::normalizeFolder(QApplication::applicationDirPath());
    const QString runIni = kordex::runIniPath(programFolder);
    QString dataFolder = kordex::normalizeFolder(kordex::readDataPath(runIni));
    // Without a data folder: the folder of Run.ini (the program folder unless installed).
    if (dataFolder.isEmpty())
        dataFolder = kordex::normalizeFolder(QFileInfo(runIni).path());
    TfrmKordex window(programFolder, dataFolder);
    window.setServerDatabases(kordex::readServerDatabases(runIni));
    window.show();
    return application.exec();
}
