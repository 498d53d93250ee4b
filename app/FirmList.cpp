#include "app/FirmList.h"

#include "app/AppWindows.h"
#include "app/FirmDatabase.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "store/Numbering.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
const QString kDemoFile = QStringLiteral("DEMO.MDB");
const QString kDeleteCheck = QStringLiteral("CHCI NENÁVRATNĚ SMAZAT FIRMU");
} // namespace

void FirmList::sortRows()
{
    QCollator collator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        return collator.compare(a.nazev, b.nazev) < 0;
    });
}

void FirmList::build()
{
    const WorkingScope working(QStringLiteral("Načítám seznam firem\rprosím čekejte..."));
    m_rows.clear();
    m_demoPresent = false;
    const QString openFile = (app().currentFirm + QStringLiteral(".MDB")).toUpper();
    QDir folder(app().dataFolder);
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.MDB")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) {
        const QString file = f.fileName().toUpper();
        if (file == QLatin1String("GLOBAL.MDB"))
            continue;
        Row row;
        row.soubor = file;
        if (file == openFile && db().agenda.isOpen()) {
            row.nazev = app().firmName;
        } else {
            try {
                db().import.open(f.filePath());
                const Dataset name = db().import.query(
                    QStringLiteral("SELECT * FROM Nastaveni WHERE IDHodnoty = 1"));
                row.nazev = name.isEmpty() ? QString() : name.text(0, Col::Hodnota);
            } catch (const DbError&) {
                db().import.close();
                continue; // not a firm database of ours: left out
            }
        }
        if (file == kDemoFile)
            m_demoPresent = true;
        m_rows.append(row);
    }
    db().import.close();
    sortRows();
}

int FirmList::openFirmRow() const
{
    const QString openFile = (app().currentFirm + QStringLiteral(".MDB")).toUpper();
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].soubor == openFile)
            return i;
    return -1;
}

int FirmList::open(int row)
{
    if (row < 0 || row >= m_rows.size())
        return -1;
    const Row chosen = m_rows[row];
    app().currentFirm = chosen.soubor.left(chosen.soubor.size() - 4);
    if (OpenFirmDatabase() != 0) {
        ui().error(QStringLiteral("Při otevření firmy došlo k chybě, program bude ukončen."));
        return -1;
    }
    QString error;
    {
        const WorkingScope working(QStringLiteral("\rprosím čekejte..."));
        windows().reloadNotes();
        if (chosen.nova) {
            try {
                createNumberingSeries(db().agenda);
                db().agenda.execute(
                    QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) "
                                   "VALUES (:IDHodnoty, :Hodnota, :Popis)"),
                    {{QStringLiteral("IDHodnoty"), 1},
                     {Col::Hodnota, QStringLiteral("<bez názvu>")},
                     {Col::Popis, QStringLiteral("Firma - název")}});
                app().firmName = QStringLiteral("<bez názvu>");
                windows().showFirmName(app().firmName);
            } catch (const DbError& e) {
                error = e.message();
            }
        }
    }
    if (!error.isEmpty()) {
        ui().error(error);
        return 0;
    }
    if (chosen.nova)
        windows().openSettings();
    return 0;
}

QString FirmList::newFirmFileName()
{
    for (int n = 1; n <= 10000; ++n) {
        const QString name = QStringLiteral("Firma") + QString::number(n) + QStringLiteral(".MDB");
        if (!existsNoCase(app().dataFolder + name))
            return name;
    }
    return QString();
}

int FirmList::addNewFirm()
{
    if (!ui().confirm(QStringLiteral("Tato funkce přidá novou firmu. Chcete pokračovat ?")))
        return -1;
    QString file;
    QString error;
    bool copied = false;
    {
        const WorkingScope working(QStringLiteral("Vytvářím novou firmu\rprosím čekejte..."));
        file = newFirmFileName();
        const QString source = resourcePath(QStringLiteral("0001.res"));
        if (file.isEmpty())
            error = QStringLiteral("Není k dispozici volný název souboru pro novou firmu "
                                   "(Firma1.MDB až Firma10000.MDB již existují).");
        else if (!QFileInfo(source).isFile())
            error = QStringLiteral("Nebyl nalezen zdrojový soubor ") + source +
                    QStringLiteral(" Proveďte reinstalaci programu!");
        else
            copied = copyTemplate(source, app().dataFolder + file);
    }
    if (!error.isEmpty()) {
        ui().error(error);
        return -1;
    }
    if (!copied)
        return -1;
    m_rows.append({QString(), file.toUpper(), true});
    return int(m_rows.size()) - 1;
}

int FirmList::addDemo()
{
    bool copied = false;
    {
        const WorkingScope working(QStringLiteral("Vytvářím DEMO firmu\rprosím čekejte..."));
        copied =
            copyTemplate(resourcePath(QStringLiteral("0003.res")), app().dataFolder + kDemoFile);
    }
    if (!copied)
        return -1;
    installDemoPictures();
    m_rows.append({QStringLiteral("DEMO - fiktivní firma"), kDemoFile, false});
    m_demoPresent = true;
    return int(m_rows.size()) - 1;
}

bool FirmList::deleteFirm(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (row == openFirmRow() && db().agenda.isOpen()) {
        ui().information(QStringLiteral("Aktivní firmu nelze mazat."));
        return false;
    }
    if (!ui().confirm(QStringLiteral(
            "Tato funkce nenávratně smaže vybranou firmu z disku! Před smazáním proto doporučujeme "
            "zálohu dat: stiskněte NE, otevřete firmu (kterou chcete smazat) a zvolte "
            "Ostatní/Zálohování/Vytvoření zálohy.\r\rOpravdu chcete pokračovat ?")))
        return false;
    QString answer;
    if (!ui().inputText(QStringLiteral("Potvrzení"),
                        QStringLiteral("Pokud chcete opravdu smazat vybranou firmu, napište do "
                                       "políčka tento kontrolní řetězec:\r\r") +
                            kDeleteCheck,
                        answer) ||
        answer.isEmpty())
        return false;
    if (answer.toUpper() != kDeleteCheck) {
        ui().warning(
            QStringLiteral("Kontrolní řetězec nebyl správně zadán, firma nebude smazána."));
        return false;
    }
    const QString path = resolvePathCase(app().dataFolder + m_rows[row].soubor);
    // A firm open on another workstation holds its engine lock file: not deleted.
    const QString ldb = Connection::engineLockPath(path);
    const bool inUse = FileLock::isLockedByOther(ldb);
    if (!inUse)
        QFile::remove(path);
    if (QFileInfo::exists(path)) {
        ui().error(QStringLiteral(
            "Firmu se nepodařilo smazat, je pravděpodobně používána jiným uživatelem."));
        return false;
    }
    m_rows.removeAt(row);
    return true;
}

bool FirmList::redirectDataFolder()
{
    if (!ui().confirm(QStringLiteral(
            "Upozornění: funkce \"přesměrování datové složky\" je určena pouze pro zkušené "
            "uživatele.\r\rOpravdu chcete pokračovat a zadat nové umístění datové složky?")))
        return false;
    DataFolderChoice choice;
    if (!windows().askDataFolder(choice))
        return false;
    QString folder;
    if (!choice.network) {
        folder = app().writableFolder + QStringLiteral("DATA/");
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            ui().error(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
            return false;
        }
    } else {
        folder = NormalizeFolder(choice.folder);
    }
    SaveDataPathOnly(folder);
    ui().information(QStringLiteral("Datová složka bude přesměrována až po opětovném spuštění.\r\r"
                                    "Program se proto nyní ukončí."));
    return true;
}

bool FirmList::startMaintenanceTool()
{
    if (!ui().confirm(QStringLiteral(
            "Tato volba spustí externí nástroj \"Správa databází\" - je však nutné zabezpečit "
            "jedinečný přístup ke všem databázím, tzn. ukončit program na všech stanicích v "
            "síti.\r\rJe tato podmínka splněna (volba Ano zároveň ukončí program na této "
            "stanici) ?")))
        return false;
    const QString tool = app().programFolder + QStringLiteral("kordex");
    if (!QFileInfo(tool).isFile() || ui().startProgram(tool, {}) == Ui::ShellResult::NotFound) {
        ui().warning(QStringLiteral(
            "Program \"Správa databází\" není nainstalován - proveďte reinstalaci programu."));
        return false;
    }
    return true;
}

int OpenFirmList()
{
    return windows().openFirmList();
}
