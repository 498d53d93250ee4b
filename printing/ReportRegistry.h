#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The reports of one print function as the print window lists them (mtSestava):
// the program reports first, then the user reports registered in Sestavy of the
// global database, the default report and printer of the user, and the changes
// made while the window is open (written back when it closes).

struct ReportEntry {
    bool original = false; // a program report (file name starts with "_")
    QString nazev;         // name in the list
    QString soubor;        // file base name in the print folder
    QString popis;         // description
    int typSest = 1;       // 1-based index into the module's report types
};

// One print function (module code): its report types, file extension and the
// profile values of its defaults (0 where it has none).
struct PrintModule {
    int code = 0;
    QStringList types;
    QString extension; // ".PTS" or ".XLSX"
    int defaultReportValue = 0;
    int defaultPrinterValue = 0;
    int exportFileValue = 0;
    bool isExport() const { return code > 100; }
};

// The module of a code; null for an unknown code.
const PrintModule* printModule(int code);
// The program reports of a module in their fixed order.
QList<ReportEntry> programReports(int code);

// "Formulářový soubor <path> nebyl nalezen !" (+ the reinstall hint for a program report).
QString missingReportMessage(const QString& path, bool original);

class ReportRegistry {
public:
    // Opening steps 2-5: the module's program reports, its user reports from
    // Sestavy, the stored default report and printer, the filter ("TypSest=1" or
    // empty) and the current entry (the default report, else the first).
    // Returns false for an unknown code.
    bool open(int code, const QString& filter = QString());
    // Closing steps 9-10: the user reports back into Sestavy when the list was
    // changed (also the entries the filter hides) and the chosen defaults.
    void close();

    const PrintModule& module() const { return *m_module; }
    // The visible entries (filter applied) and the current one.
    QList<ReportEntry> visible() const;
    int current() const { return m_current; } // index into visible(), -1 when empty
    void setCurrent(int index);
    const ReportEntry* currentEntry() const;
    bool changed() const { return m_changed; }

    // The current entry's file: print folder + Soubor + extension.
    QString currentFile() const;
    QString fileOf(const ReportEntry& entry) const;
    // The visible entry whose file is `name`, given with or without the module's
    // extension ("_NABK" or "_NABK.PTS"), letter case ignored; none when no entry has it.
    std::optional<ReportEntry> entryOfFile(const QString& name) const;
    // The entry `name` names: the listed one, else a user report of that file that
    // the list does not hold (report type 1).
    ReportEntry entryNamed(const QString& name) const;
    // Checks the current entry's file; shows the missing-file warning. 0 or -1.
    int checkCurrentFile() const;

    int defaultPrinter() const { return m_defaultPrinter; }
    QString exportFile() const { return m_exportFile; }
    void setExportFile(const QString& file) { m_exportFile = file; }
    // ">> sestavu jako výchozí": remembers the current entry and says so.
    void setCurrentAsDefault();
    // ">> tiskárnu jako výchozí": remembers the printer index and says so.
    void setDefaultPrinter(int index, const QString& printerName);

    // Copy proposal for the current entry: file name "NAME[n]" with the first n
    // from 2 whose file does not exist yet (999 when all do), and the name with "[n]".
    struct Proposal {
        QString soubor, nazev;
    };
    Proposal proposeCopy() const;

    // The checks of the properties dialog's OK, in order; empty when all pass.
    static QString checkProperties(const QString& soubor, const QString& nazev);

    // Applies a confirmed properties dialog. `kind`: Copy copies the current
    // entry's file to the new name (asking before overwriting; No returns 1 = show
    // the dialog again), Properties and Register need the file to exist (warning,
    // 1). Copy and Register append an entry and make it current, Properties changes
    // the current one. Returns 0 done, 1 to show the dialog again, -1 failed.
    enum class EditKind { Copy, Properties, Register };
    int applyProperties(EditKind kind, const ReportEntry& values);

    // "Vyjmout": refuses program reports, asks, removes the entry (the file stays).
    bool removeCurrent();

private:
    int indexOfVisible(int visibleIndex) const;
    void rebuildVisible();

    const PrintModule* m_module = nullptr;
    QList<ReportEntry> m_entries;
    QList<int> m_visible; // indexes into m_entries
    int m_onlyType = 0;   // the list filter "TypSest=n"; 0 shows all
    int m_current = -1;
    bool m_changed = false;
    QString m_defaultReport;
    int m_defaultPrinter = 0;
    QString m_chosenDefaultReport;
    int m_chosenPrinter = -2; // -2: none chosen while open
    QString m_exportFile;
};
