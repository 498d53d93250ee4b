// tarvel-mkres: builds the template databases of the program folder's Res/.
//
//   tarvel-mkres <output folder> [postal code list .csv]
//
// 0001.res an empty firm, 0002.res the global database (with the postal codes
// when the Czech Post list is given), 0003.res the demonstration firm.
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/FirmSettings.h"
#include "store/PostalCodes.h"
#include "store/Schema.h"
#include "tools/DemoFirm.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <functional>

namespace {

void print(const QString& text)
{
    std::fprintf(stderr, "tarvel-mkres: %s\n", text.toUtf8().constData());
}

// Builds the file beside its final name and moves it into place only when
// complete, so a failed run never leaves a half-built template behind.
void buildTemplate(const QString& path, const std::function<void(Connection&)>& fill)
{
    const QString work = path + QStringLiteral(".tmp");
    QFile::remove(work);
    try {
        Connection connection(QStringLiteral("template"));
        connection.open(work, Connection::OpenMode::Create);
        fill(connection);
        connection.close();
    } catch (...) {
        QFile::remove(work);
        throw;
    }
    QFile::remove(path);
    if (!QFile::rename(work, path))
        throw DbError(QStringLiteral("Soubor %1 nelze přejmenovat na %2.").arg(work, path));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 2 || args.size() > 3) {
        print(QStringLiteral("použití: tarvel-mkres <výstupní složka> [seznam PSČ .csv]"));
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath() + QLatin1Char('/');
    const QString postalList = args.size() == 3 ? args.at(2) : QString();
    if (!QDir().mkpath(folder)) {
        print(QStringLiteral("složku %1 nelze vytvořit").arg(folder));
        return 1;
    }

    try {
        buildTemplate(folder + QStringLiteral("0001.res"), [](Connection& c) {
            createFirmSchema(c);
            writeNewFirmSettings(c);
        });

        buildTemplate(folder + QStringLiteral("0002.res"), [&](Connection& c) {
            createGlobalSchema(c);
            c.execute(QStringLiteral("INSERT INTO KonfigTab (IDZalohy) VALUES (:IDZalohy)"),
                      {{QStringLiteral("IDZalohy"), 1}});
            if (postalList.isEmpty() || !QFile::exists(postalList)) {
                print(QStringLiteral("seznam PSČ nebyl nalezen (%1), tabulka Mista zůstane "
                                     "prázdná")
                          .arg(postalList.isEmpty() ? QStringLiteral("nezadán") : postalList));
                return;
            }
            QString error;
            const int rows = importPostalCodes(c, postalList, &error);
            if (rows < 0)
                throw DbError(error);
            print(QStringLiteral("Mista: %1 řádků z %2").arg(rows).arg(postalList));
        });

        buildTemplate(folder + QStringLiteral("0003.res"), [&](Connection& c) {
            createFirmSchema(c);
            buildDemoFirm(c);
            buildDemoPictures(c, folder + QStringLiteral("OBRAZKY/"));
        });
    } catch (const DbError& e) {
        print(e.message());
        return 1;
    }
    return 0;
}
