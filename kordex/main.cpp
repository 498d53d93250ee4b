#include "kordex/DatabaseRepair.h"
#include "kordex/TfrmKordex.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Správa databází"));
    const QString programFolder = kordex::normalizeFolder(QApplication::applicationDirPath());
    QString dataFolder =
        kordex::normalizeFolder(kordex::readDataPath(kordex::runIniPath(programFolder)));
    if (dataFolder.isEmpty())
        dataFolder = programFolder;
    TfrmKordex window(programFolder, dataFolder);
    window.show();
    return application.exec();
}
