/*
 * Builds the windows, runs the start-up sequence under a splash window, and enters the event loop
 * only when start-up succeeded and nothing asked to quit.
 */
#include "app/Startup.h"
#include "app/ui/GuiUi.h"
#include "app/ui/MainWindows.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSplash.h"
#include "store/ui/WindowPlacing.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    // The menu entry and the icon of an installed program (share/applications, hicolor).
    QApplication::setDesktopFileName(QStringLiteral("cz.tarvel.Tarvel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("cz.tarvel.Tarvel")));
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    QLocale::setDefault(czech);
    installQtTranslations();
    keepWindowsOnScreen();

    // Comes before the windows because its constructor registers it as the port behind ui().
    GuiUi port;
    TfrmMain mainWindow;
    port.setMainWindow(&mainWindow);
    MainWindows windows(&mainWindow);

    TfrmSplash splash;
    splash.show();
    // No event loop runs yet, so the splash needs this to be painted.
    QApplication::processEvents();

    InitProgramFolders(QCoreApplication::applicationDirPath());
    const int started = RunStartup();
    // A failed start-up returns 1 whatever its code; a requested quit returns 0.
    if (started != 0 || windows.quitRequested())
        return started != 0 ? 1 : 0;

    QApplication::processEvents();
    splash.hide();
    QApplication::processEvents();
    mainWindow.show();
    return QApplication::exec();
}
