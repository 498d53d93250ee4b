/*
 * Exports the price list tables to a workbook made from a template, and proposes the file to write
 * to. The export first checks the file name, folder, template and any existing target, asking the
 * user where something would be created or overwritten, and only then binds the print tables to
 * the template and fills it. The tables must already hold data, as nothing here loads them. A
 * refusal, a cancelled run and an error all end with -1.
 */
#include "printing/PriceListExport.h"

#include "printing/PriceListPrintData.h"
#include "printing/ReportRegistry.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <optional>

namespace {

const QString kWorking = QStringLiteral("Probíhá export sestavy\rprosím čekejte...");

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Stores the addresses of the tables, not their rows, so `tables` must outlive the returned data.
// A link names the child table, its parent, the child's field and the parent's field: an item
// whose Skupina is 7 goes under the group whose ID is 7.
TemplateData priceListTemplateData(const PriceListPrintTables& tables, bool groupsOn)
{
    TemplateData data;
    data.tables = {{QStringLiteral("mtTiskHlavicka"), &tables.hlavicka},
                   {QStringLiteral("mtTiskSklady"), &tables.sklady},
                   {QStringLiteral("mtTiskSkupiny"), &tables.skupiny},
                   {QStringLiteral("mtTiskZasoby"), &tables.zasoby}};
    const QString id = QStringLiteral("ID");
    if (groupsOn)
        data.links = {{QStringLiteral("mtTiskSkupiny"), QStringLiteral("mtTiskSklady"),
                       QStringLiteral("Sklad"), id},
                      {QStringLiteral("mtTiskZasoby"), QStringLiteral("mtTiskSkupiny"),
                       QStringLiteral("Skupina"), id}};
    // Items straight under their sheet: without groups, or a template without them.
    data.links << TemplateLink{QStringLiteral("mtTiskZasoby"), QStringLiteral("mtTiskSklady"),
                               QStringLiteral("Sklad"), id};
    return data;
}

int ExportPriceList(int code, const ReportEntry& entry, const QString& templateFile,
                    const QString& exportFile)
{
    const QString file = exportFile.trimmed();
    if (file.isEmpty()) {
        ui().information(QStringLiteral("Musíte zadat název exportního souboru."));
        return -1;
    }
    // A bare file name is refused, because it would otherwise land in whatever the working
    // directory happens to be.
    if (!file.contains(QLatin1Char('/'))) {
        ui().information(QStringLiteral(
            "Musíte zadat název složky, do které se má soubor exportovat (pro výběr použijte "
            "tlačítko \"tři tečky\")."));
        return -1;
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!ui().confirm(QStringLiteral("Složka pro export ") + quoted(folder) +
                          QStringLiteral(" neexistuje. Chcete ji vytvořit?")))
            return -1;
        // The folder is tested again after mkpath, so the export goes on only when a directory is
        // really there.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            ui().error(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
            return -1;
        }
    }
    // The resolved path is used for reading, while the warning below shows the name as it was
    // given.
    const QString templ = resolvePathCase(templateFile);
    if (!QFileInfo(templ).isFile()) {
        QString text = QStringLiteral("Převodní šablona - soubor ") + quoted(templateFile) +
                       QStringLiteral(" neexistuje.");
        if (entry.original)
            text += QStringLiteral("\r\rProveďte reinstalaci programu.");
        ui().warning(text);
        return -1;
    }
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well; such a link is then refused below by isFile().
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        if (!ui().confirm(QStringLiteral("Soubor ") + quoted(file) +
                          QStringLiteral(" již existuje, chcete ho přepsat ?")))
            return -1;
        // The earlier file is replaced only by a whole new workbook (the filler renames its
        // finished temporary file over it), so a failed or cancelled export keeps it; here it
        // is only checked that it can be replaced.
        const QFileInfo target(file);
        const QFileInfo folder(target.absolutePath());
        // The folder must be writable too, since the finished file is renamed into it. A directory
        // of the same name fails isFile().
        if (!target.isFile() || !target.isWritable() || !folder.isWritable()) {
            ui().warning(QStringLiteral("Chyba: nelze přepsat výstupní soubor ") + quoted(file) +
                         QStringLiteral(". Zkontrolujte, zda není používán jiným programem "
                                        "(např. zda není otevřen v MS Excel, apod.)."));
            return -1;
        }
    }

    // Held in an optional so that it can be closed before a message box or the opened workbook
    // appears. On a cancelled export the return closes it.
    std::optional<WorkingScope> working(std::in_place, kWorking, true);
    TemplateData data = priceListTemplateData(priceListPrintTables(), code == 102);
    // Refers to `working`, so it may run only while the scope is open, which holds during
    // FillWorkbookTemplate. A total of 0 is skipped to avoid dividing by it; 50 of 200 shows 25 %.
    data.progress = [&working](qint64 done, qint64 total) {
        if (total > 0)
            working->setText(kWorking + QStringLiteral(" (%1 %)").arg(done * 100 / total));
    };
    try {
        if (FillWorkbookTemplate(templ, file, data) == FillResult::Cancelled)
            return -1;
    } catch (const WorkbookTemplateError& e) {
        working.reset();
        ui().error(QStringLiteral("Při exportu sestavy došlo k následující chybě: ") +
                   quoted(e.message()) + QLatin1Char('.'));
        return -1;
    }
    working.reset();
    // The export says that it finished; without a program to open the file, together
    // with the hint.
    const QString done = QStringLiteral("Export ceníku do souboru ") + quoted(file) +
                         QStringLiteral(" byl dokončen.");
    // The workbook is complete at this point, so the result of opening it changes only the
    // message, not the return value.
    if (ui().openUrl(QUrl::fromLocalFile(file).toString()) != Ui::ShellResult::NoAssociation)
        ui().information(done);
    else
        ui().information(
            done + QStringLiteral("\r\r") + QStringLiteral("Se souborem ") + quoted(file) +
            QStringLiteral(" není asociován žádný program - pravděpodobně nemáte nainstalovaný "
                           "MS Excel, resp. program, který dokáže *.XLS soubory zobrazit "
                           "(prohlížeč MS Excel, 602Tab, apod.).\rChcete-li si výsledný soubor "
                           "prohlédnout, musíte mít takový program nainstalovaný."));
    return 0;
}

QString ChoosePriceListExportFile(const QString& current)
{
    // The dialog starts in the folder of the current entry, or in the home directory when the
    // entry is blank or its folder does not exist.
    QString folder = QFileInfo(current.trimmed()).absolutePath();
    if (current.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString file =
        ui().saveFileName(QStringLiteral("Uložit do souboru"), folder + QLatin1Char('/'),
                          QStringLiteral("Soubory MS Excel (*.xlsx);;Všechny soubory (*)"));
    // "cenik" becomes "cenik.xlsx", while "cenik.v2" stays as typed because it already has a
    // suffix. An empty name, meaning nothing was chosen, is returned unchanged.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");
    return file;
}
