/*
 * Keeps the list of reports offered for one print or export function, and lets the user pick,
 * copy, edit and remove them. open() joins the built-in reports with the user's rows of the
 * Sestavy table and selects the stored default. Editing then works in memory on m_entries, while
 * report files are copied at once. m_visible holds indices into m_entries that pass the type
 * filter, and m_current is a position in m_visible, so the three must be kept in step. close()
 * writes the changed list and the chosen defaults back; without it they are lost.
 */
#include "printing/ReportRegistry.h"

#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Paths.h"
#include "store/Profile.h"
#include "store/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kPts = QStringLiteral(".PTS");
const QString kXlsx = QStringLiteral(".XLSX"); // workbook templates of the export

// Builds a built-in entry: the leading true marks it as original, which keeps it out of the table
// written by close() and makes removeCurrent() refuse it. The texts are UTF-8 literals.
ReportEntry program(const char* nazev, const char* soubor, const char* popis, int typ)
{
    return {true, QString::fromUtf8(nazev), QString::fromUtf8(soubor), QString::fromUtf8(popis),
            typ};
}

// Builds the price list reports, six for printing and seven for export, which adds the variant
// with the note as a comment. File names are put together from the flags: "_CEND4" with groups and
// a note becomes "_CEND4SKP", without groups "_CEND4P". They have to match the names of the report
// files on disk.
QList<ReportEntry> priceList(bool groups, bool exportList)
{
    const char* suffix = groups ? "SK" : "";
    const QString kind =
        QString::fromUtf8(groups ? "rozdělený na skladové skupiny" : "bez skladových skupin");
    auto entry = [&](const char* nazev, const QString& soubor, const QString& popis) {
        return ReportEntry{true, QString::fromUtf8(nazev), soubor, popis, 1};
    };
    const QString std = QStringLiteral("Ceník ") + kind +
                        QStringLiteral(" obsahuje Popis, Katalog, Cenu bez a s DPH.");
    const QString note = QStringLiteral(" Pod položkou se tiskne Poznámka.");
    const QString d4 = QStringLiteral("Dealerský ceník ") + kind +
                       QStringLiteral(" obsahuje Popis a max. 4 ceny nadefinované před tiskem.");
    const QString d6 = QStringLiteral("Dealerský ceník ") + kind +
                       QStringLiteral(" obsahuje Popis a max. 6 cen nadefinovaných před tiskem.");
    QList<ReportEntry> list;
    list << entry("Standardní ceník", QStringLiteral("_CEN") + QLatin1String(suffix), std);
    list << entry("Standardní ceník s poznámkou",
                  groups ? QStringLiteral("_CENSKP") : QStringLiteral("_CENP"), std + note);
    if (exportList)
        list << entry("Standardní ceník s pozn. (komentář)",
                      groups ? QStringLiteral("_CENSKP2") : QStringLiteral("_CENP2"),
                      std + (groups ? QStringLiteral(" Poznámka jako komentář buňky.")
                                    : QStringLiteral(" Poznámka jako komentář.")));
    list << entry("Dealerský 4 sloupce", QStringLiteral("_CEND4") + QLatin1String(suffix), d4);
    list << entry("Dealerský 4 sloupce s poznámkou",
                  QStringLiteral("_CEND4") + QLatin1String(suffix) + QStringLiteral("P"),
                  d4 + note);
    list << entry("Dealerský 6 sloupců", QStringLiteral("_CEND6") + QLatin1String(suffix), d6);
    list << entry("Dealerský 6 sloupců s poznámkou",
                  QStringLiteral("_CEND6") + QLatin1String(suffix) + QStringLiteral("P"),
                  d6 + note);
    return list;
}

// Returns the folder with exactly one slash at its end, because callers append the file name
// directly: "tisk//" and "tisk" both become "tisk/".
QString printFolder()
{
    QString folder = app().printFolder;
    while (folder.endsWith(QLatin1String("//")))
        folder.chop(1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The path goes through resolvePathCase() as in currentFile(), so the check and a later opening
// look at the same path. A folder of that name does not count.
bool fileExists(const QString& path)
{
    return QFileInfo(resolvePathCase(path)).isFile();
}

} // namespace

// The table is a function-local static, so the returned pointer stays valid while the program
// runs; m_module relies on that. Gives nullptr for an unknown code, which makes open() fail.
const PrintModule* printModule(int code)
{
    static const QList<PrintModule> modules = {
        {1, {QStringLiteral("Nabídka"), QStringLiteral("Seznam nabídek")}, kPts, 3, 4, 0},
        {2, {QStringLiteral("Ceník se skupinami")}, kPts, 16, 17, 0},
        {3, {QStringLiteral("Ceník bez skupin")}, kPts, 18, 17, 0},
        {4, {QStringLiteral("Seznam adresáře")}, kPts, 19, 20, 0},
        {5, {QStringLiteral("Poznámka")}, kPts, 26, 27, 0},
        {102, {QStringLiteral("Ceník se skupinami")}, kXlsx, 30, 0, 31},
        {103, {QStringLiteral("Ceník bez skupin")}, kXlsx, 32, 0, 33},
    };
    for (const PrintModule& m : modules)
        if (m.code == code)
            return &m;
    return nullptr;
}

// Built-in reports of a function, in the order they are listed; an unknown code gives an empty
// list. Their file names start with "_", a prefix checkProperties() refuses for user reports, so
// the two kinds cannot share a name entered through that check. The last number is the type
// compared with the filter in open(): "_NABSZ" has type 2 and is hidden by "TypSest=1".
QList<ReportEntry> programReports(int code)
{
    switch (code) {
    case 1:
        return {
            program("Nabídka standardní", "_NABKSP", "Karta nabídky", 1),
            program("Nabídka standardní bez poznámek", "_NABKS",
                    "Karta nabídky (poznámky pod položkou vypnuté)", 1),
            program("Nabídka bez tisku slev", "_NABKP", "Karta nabídky bez slevy", 1),
            program("Nabídka bez tisku slev a poznámek", "_NABK",
                    "Karta nabídky bez slevy a poznámky pod položkou", 1),
            program("Nabídka úsporná", "_NABKU",
                    "Karta úsporné nabídky bez slevy a poznámky pod položkou, pouze s cenou "
                    "celkem za položku",
                    1),
            program("Nabídka bez cen položek", "_NABKPC",
                    "Karta nabídky bez cen položek (tiskne se pouze celková cena nabídky)", 1),
            program("Nabídka bez cen položek a poznámek", "_NABKC",
                    "Karta nabídky bez poznámky pod položkou a bez cen položek (tiskne se pouze "
                    "celková cena nabídky)",
                    1),
            program("Příloha k nabídce", "_NABKPRP", "Soupis položek nabídky", 1),
            program("Příloha k nabídce bez poznámek", "_NABKPR",
                    "Soupis položek nabídky bez poznámek", 1),
            program("Seznam nabídek", "_NABSZ", "Seznam nabídek dle filtru", 2),
        };
    case 2:
        return priceList(true, false);
    case 102:
        return priceList(true, true);
    case 3:
        return priceList(false, false);
    case 103:
        return priceList(false, true);
    case 4:
        return {program("Seznam adresáře", "_ADRSZ", "Jednořádkový seznam adres", 1),
                program("Adresní karty", "_ADRSZKT", "Detailní seznam adres", 1)};
    case 5:
        return {program("Poznámka", "_POZN", "Karta poznámky", 1)};
    default:
        return {};
    }
}

// The advice to reinstall is added only for built-in reports, since a reinstallation would not
// bring back a user's own file.
QString missingReportMessage(const QString& path, bool original)
{
    QString text = QStringLiteral("Formulářový soubor ") + QDir::toNativeSeparators(path) +
                   QStringLiteral(" nebyl nalezen !");
    if (original)
        text += QStringLiteral("\r\rProveďte reinstalaci programu.");
    return text;
}

// Starts a fresh session for a function and drops unsaved changes of the previous one. On an
// unknown code it returns false with empty lists and no module, after which close() does nothing.
bool ReportRegistry::open(int code, const QString& filter)
{
    m_module = printModule(code);
    m_entries.clear();
    m_visible.clear();
    m_current = -1;
    m_changed = false;
    m_chosenDefaultReport.clear();
    // -2 means that no printer was chosen in this session, so close() leaves the stored one alone.
    m_chosenPrinter = -2;
    if (!m_module)
        return false;
    m_entries = programReports(code);
    m_defaultReport = FirmProfileValue(ProfileMode::Load, m_module->defaultReportValue);
    if (m_module->isExport()) {
        m_exportFile = FirmProfileValue(ProfileMode::Load, m_module->exportFileValue);
        m_defaultPrinter = 0;
    } else {
        m_defaultPrinter =
            storedInt(FirmProfileValue(ProfileMode::Load, m_module->defaultPrinterValue), 0);
    }
    const Dataset rows = db().global.query(QStringLiteral("SELECT * FROM Sestavy WHERE IDModulu=") +
                                           QString::number(code));
    // User reports follow the built-in ones. All types are read, even those the filter hides,
    // because close() rewrites the whole set from m_entries.
    for (int r = 0; r < rows.rowCount(); ++r)
        m_entries << ReportEntry{false, rows.text(r, Col::Nazev),
                                 rows.text(r, QStringLiteral("Soubor")), rows.text(r, Col::Popis),
                                 int(rows.integer(r, QStringLiteral("TypSest")))};
    // The only filter the program uses is on the type ("TypSest=1").
    m_onlyType = 0;
    const QRegularExpression typeFilter(QStringLiteral("^\\s*TypSest\\s*=\\s*(\\d+)\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Any filter of another form leaves m_onlyType at 0, which shows every type.
    const auto match = typeFilter.match(filter);
    if (match.hasMatch())
        m_onlyType = match.captured(1).toInt();
    rebuildVisible();
    // The first visible report is the fallback when no default is stored or the stored one is not
    // listed. The first match wins.
    m_current = m_visible.isEmpty() ? -1 : 0;
    for (int v = 0; v < m_visible.size(); ++v)
        if (!m_defaultReport.isEmpty() && m_entries[m_visible[v]].soubor == m_defaultReport) {
            m_current = v;
            break;
        }
    return true;
}

// Saves what the session changed. It needs the module set by open() and may be called again:
// m_changed is cleared, so the table is not rewritten a second time.
void ReportRegistry::close()
{
    if (!m_module)
        return;
    const int code = m_module->code;
    // The user's rows are replaced as a whole: all rows of this function are deleted, then the
    // entries that are not original are inserted again in list order. Going through m_entries
    // instead of m_visible keeps the reports hidden by the type filter.
    if (m_changed) {
        db().global.execute(QStringLiteral("DELETE FROM Sestavy WHERE IDModulu=") +
                            QString::number(code));
        for (const ReportEntry& e : m_entries) {
            if (e.original)
                continue;
            db().global.execute(
                QStringLiteral("INSERT INTO Sestavy (Nazev, Soubor, Popis, IDModulu, TypSest) "
                               "VALUES (:Nazev, :Soubor, :Popis, :IDModulu, :TypSest)"),
                {{Col::Nazev, e.nazev},
                 {QStringLiteral("Soubor"), e.soubor},
                 {Col::Popis, e.popis},
                 {QStringLiteral("IDModulu"), code},
                 {QStringLiteral("TypSest"), e.typSest}});
        }
        m_changed = false;
    }
    if (!m_chosenDefaultReport.isEmpty())
        FirmProfileValue(ProfileMode::Save, m_module->defaultReportValue, m_chosenDefaultReport);
    // An export function stores its file name on each close; the printer is stored only for the
    // other functions, and only after a choice.
    if (m_module->isExport())
        FirmProfileValue(ProfileMode::Save, m_module->exportFileValue, m_exportFile);
    else if (m_chosenPrinter != -2)
        FirmProfileValue(ProfileMode::Save, m_module->defaultPrinterValue,
                         QString::number(m_chosenPrinter));
}

// Copies the filtered entries; a position in the returned list is the index that setCurrent()
// takes.
QList<ReportEntry> ReportRegistry::visible() const
{
    QList<ReportEntry> out;
    for (int i : m_visible)
        out << m_entries[i];
    return out;
}

// An index out of range is ignored and the earlier selection stays.
void ReportRegistry::setCurrent(int index)
{
    if (index >= 0 && index < m_visible.size())
        m_current = index;
}

// Translates a position in the filtered list to an index in m_entries, or -1 when out of range.
// For function 1 with "TypSest=1", the built-in entry at index 9 is hidden, so position 9 leads to
// index 10, the first user report, if that one has type 1.
int ReportRegistry::indexOfVisible(int visibleIndex) const
{
    return visibleIndex >= 0 && visibleIndex < m_visible.size() ? m_visible[visibleIndex] : -1;
}

// The pointer leads into m_entries, so it must not be used after an entry is added or removed or
// after another open(). It is nullptr when nothing is selected.
const ReportEntry* ReportRegistry::currentEntry() const
{
    const int i = indexOfVisible(m_current);
    return i < 0 ? nullptr : &m_entries[i];
}

QString ReportRegistry::fileOf(const ReportEntry& entry) const
{
    // Entries hold the name without extension; the module supplies it, with .PTS as the fallback
    // before a module is open.
    return printFolder() + entry.soubor + (m_module ? m_module->extension : kPts);
}

// A report's file base name: `name` without the extension when it carries one.
static QString reportBaseName(const QString& name, const QString& extension)
{
    // Case does not matter: "_nabk.pts" gives "_nabk". A name that is nothing but the extension is
    // kept whole.
    if (name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size())
        return name.chopped(extension.size());
    return name;
}

// Searches only the reports that pass the filter, ignoring case and an extension in `name`. When
// several entries use the same file, the last one is returned, so a user's entry goes before a
// built-in one.
std::optional<ReportEntry> ReportRegistry::entryOfFile(const QString& name) const
{
    const QString base = reportBaseName(name, m_module ? m_module->extension : kPts);
    std::optional<ReportEntry> found;
    for (const ReportEntry& e : visible())
        if (e.soubor.compare(base, Qt::CaseInsensitive) == 0)
            found = e;
    return found;
}

// Always gives a usable entry: a file that is not listed gets a temporary user entry of type 1,
// named after the file and not added to the list.
ReportEntry ReportRegistry::entryNamed(const QString& name) const
{
    if (std::optional<ReportEntry> listed = entryOfFile(name))
        return *listed;
    const QString base = reportBaseName(name, m_module ? m_module->extension : kPts);
    return ReportEntry{false, base, base, QString(), 1};
}

QString ReportRegistry::currentFile() const
{
    const ReportEntry* e = currentEntry();
    return e ? resolvePathCase(fileOf(*e)) : QString();
}

// Returns 0 when the selected report's file exists and -1 otherwise. The user is warned about a
// missing file, but not when nothing is selected.
int ReportRegistry::checkCurrentFile() const
{
    const ReportEntry* e = currentEntry();
    if (!e)
        return -1;
    if (!fileExists(fileOf(*e))) {
        ui().warning(missingReportMessage(fileOf(*e), e->original));
        return -1;
    }
    return 0;
}

// Only remembers the choice; close() stores it in the profile.
void ReportRegistry::setCurrentAsDefault()
{
    const ReportEntry* e = currentEntry();
    if (!e)
        return;
    m_chosenDefaultReport = e->soubor;
    ui().information(QStringLiteral("Sestava \"") + e->nazev +
                     QStringLiteral("\" byla nastavena jako výchozí."));
}

// The new printer counts for this session at once through m_defaultPrinter, while m_chosenPrinter
// tells close() to store it.
void ReportRegistry::setDefaultPrinter(int index, const QString& printerName)
{
    m_chosenPrinter = index;
    m_defaultPrinter = index;
    ui().information(QStringLiteral("Tiskárna ") + printerName +
                     QStringLiteral(" byla nastavena jako výchozí pro tuto tiskovou funkci."));
}

// Suggests a free file name and a matching title for a copy. "_NABKSP" loses its underscore and
// becomes "NABKSP[2]", or "NABKSP[3]" when the file with [2] exists. An earlier number is cut off
// first, so copying "NABKSP[2]" does not give "NABKSP[2][2]". Only files are checked, not titles.
// With nothing selected both texts are empty.
ReportRegistry::Proposal ReportRegistry::proposeCopy() const
{
    const ReportEntry* e = currentEntry();
    if (!e)
        return {};
    QString base = e->soubor.trimmed().toUpper();
    if (base.startsWith(QLatin1Char('_')))
        base = base.mid(1);
    const int bracket = base.indexOf(QLatin1Char('['));
    if (bracket >= 0)
        base = base.left(bracket);
    // The search ends at 999, which is then proposed without a check; applyProperties() still asks
    // before overwriting a file.
    int n = 2;
    for (; n < 999; ++n)
        if (!fileExists(printFolder() + base + QLatin1Char('[') + QString::number(n) +
                        QLatin1Char(']') + m_module->extension))
            break;
    QString name = e->nazev;
    const int nameBracket = name.indexOf(QLatin1Char('['));
    if (nameBracket >= 0)
        name = name.left(nameBracket);
    const QString suffix = QLatin1Char('[') + QString::number(n) + QLatin1Char(']');
    return {base + suffix, name + suffix};
}

// Returns the message for the first rule broken, or an empty text when both values are acceptable.
// It does not look at the disk; applyProperties() does that.
QString ReportRegistry::checkProperties(const QString& soubor, const QString& nazev)
{
    if (soubor.trimmed().isEmpty())
        return QStringLiteral("Musíte zadat název souboru.");
    if (soubor.trimmed().startsWith(QLatin1Char('_')))
        return QStringLiteral("Název souboru uživatelské sestavy nesmí začínat znakem \"_\". "
                              "Opravte název souboru.");
    if (nazev.trimmed().isEmpty())
        return QStringLiteral("Musíte zadat název sestavy.");
    return QString();
}

// Carries out a copy, an addition or an edit of properties. Returns 0 when done, 1 when the user
// should correct the input or declined to overwrite, and -1 when the action failed or no report
// was selected. The list changes only after the file checks have passed. Needs a successful
// open(), as the module's extension is used.
int ReportRegistry::applyProperties(EditKind kind, const ReportEntry& values)
{
    ReportEntry entry = values;
    entry.soubor = entry.soubor.trimmed().toUpper();
    entry.original = false;
    // A file name never leaves the print folder.
    if (entry.soubor.contains(QLatin1Char('/')) || entry.soubor.contains(QLatin1Char('\\')) ||
        entry.soubor.contains(QLatin1String(".."))) {
        ui().information(QStringLiteral("Musíte zadat název souboru."));
        return 1;
    }
    const QString target = printFolder() + entry.soubor + m_module->extension;
    // Without a copy the entry merely points at a file, so that file must already be there;
    // changing the name here does not rename anything on disk.
    if (kind != EditKind::Copy) {
        if (!fileExists(target)) {
            ui().warning(QStringLiteral("Soubor ") + QDir::toNativeSeparators(target) +
                         QStringLiteral(" neexistuje! Zadejte existující název souboru."));
            return 1;
        }
    } else {
        const ReportEntry* source = currentEntry();
        if (!source)
            return -1;
        const QString from = resolvePathCase(fileOf(*source));
        const QString existing = resolvePathCase(target);
        const bool targetExists = QFileInfo(existing).isFile();
        // Canonical paths show when both names lead to one file, for example through a link.
        // Removing the target would then destroy the source, so removal and copying are both
        // skipped.
        const bool sameFile =
            targetExists && QFileInfo(from).isFile() &&
            QFileInfo(existing).canonicalFilePath() == QFileInfo(from).canonicalFilePath();
        if (targetExists) {
            if (!ui().confirm(QStringLiteral("Soubor ") + QDir::toNativeSeparators(target) +
                              QStringLiteral(" již existuje, opravdu ho chcete přepsat ?")))
                return 1;
            // QFile::copy() does not overwrite, so the old target has to go first.
            if (!sameFile)
                QFile::remove(existing);
        }
        const bool copied = sameFile || QFile::copy(from, target);
        if (!copied || !fileExists(target)) {
            ui().error(QStringLiteral("Při kopírování souboru ") + QDir::toNativeSeparators(from) +
                       QStringLiteral(" na ") + QDir::toNativeSeparators(target) +
                       QStringLiteral(" došlo k chybě."));
            return -1;
        }
        // A copied program report becomes the user's own, writable file.
        QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
    }
    if (kind == EditKind::Properties) {
        // The edited entry keeps its place, and m_visible is not rebuilt, so it stays listed even
        // if its new type does not pass the filter.
        const int i = indexOfVisible(m_current);
        if (i < 0)
            return -1;
        m_entries[i] = entry;
    } else {
        // The new entry goes to the end of both lists and becomes the selected one, whatever its
        // type.
        m_entries << entry;
        m_visible << int(m_entries.size()) - 1;
        m_current = int(m_visible.size()) - 1;
    }
    m_changed = true;
    return 0;
}

// Takes a user's report off the list after confirmation; its file stays on disk. Built-in reports
// are refused with a message.
bool ReportRegistry::removeCurrent()
{
    const ReportEntry* e = currentEntry();
    if (!e)
        return false;
    if (e->original) {
        ui().information(QStringLiteral("Tato sestava je součástí programu a nelze ji smazat."));
        return false;
    }
    if (!ui().confirm(QStringLiteral("Opravdu chcete vyjmout tiskovou sestavu ?")))
        return false;
    m_entries.removeAt(indexOfVisible(m_current));
    // Removal shifts the indices of all later entries, so m_visible must be rebuilt before it is
    // used again. The selection keeps its position and so moves to the next report, or to the new
    // last one; an empty list gives -1.
    rebuildVisible();
    m_current = std::min(m_current, int(m_visible.size()) - 1);
    m_changed = true;
    return true;
}

// Collects the indices in list order, with type 0 meaning no filter. m_current is not touched: the
// caller has to bring it back into range.
void ReportRegistry::rebuildVisible()
{
    m_visible.clear();
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_onlyType == 0 || m_entries[i].typSest == m_onlyType)
            m_visible << i;
}
