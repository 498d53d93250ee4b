#pragma once

#include "import/ImportSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// Carrying out an import definition: a price list into Zasoby in two phases (the
// rows written, then every written item recalculated by the price rules), or an
// address book into Adresar. The run writes its protocol line by line; the
// import window shows it, the command line prints it.

// Where a run writes its protocol and progress.
class ImportProtocol {
public:
    enum Style { DeleteLast = -1, Normal = 0, Bold = 1, Red = 3 };
    virtual ~ImportProtocol() = default;
    // Adds a line in its style; DeleteLast removes the last line instead.
    virtual void WriteProtocolLine(const QString& text, int style) = 0;
    virtual void setProgressMaximum(qint64 maximum) { Q_UNUSED(maximum); }
    // Called after every row (the window repaints only when the bar moves).
    virtual void setProgress(qint64 value) { Q_UNUSED(value); }
};

// A protocol kept as lines (the command line, tests, "Uložit protokol").
class ProtocolLines : public ImportProtocol {
public:
    struct Line {
        QString text;
        int style = Normal;
    };
    void WriteProtocolLine(const QString& text, int style) override;
    void setProgressMaximum(qint64 maximum) override { progressMaximum = maximum; }
    void setProgress(qint64 value) override { progress = value; }

    QStringList texts() const;
    QStringList texts(int style) const;
    bool contains(const QString& text) const { return texts().contains(text); }

    QList<Line> lines;
    qint64 progressMaximum = 0;
    qint64 progress = 0;
};

// The counters of a run: rows of the source (skipped ones count only here), rows
// added, rows updated.
struct ImportCounters {
    qint64 rows = 0;
    qint64 added = 0;
    qint64 updated = 0;
    bool cancelled = false; // the user stopped the run ("Přerušit")
};

// The precision with which the item card holds an imported number, and so the run
// stores it: prices to four decimals, margin and rabat to two (other numbers as
// read). Prices computed by the run are computed from the stored values.
double storedImportNumber(int itemField, double value);

// A definition ready to run: its kind and its settings after LoadImportSettings
// (the file may be replaced for this run).
struct ImportRunDefinition {
    int kind = ImportKind::PriceList;
    ImportDefinitionSettings settings;
};

// The whole run with its opening and closing lines and the change stamps around
// it. 0 finished (also after a cancel), -1 failed (the red line was written; the
// window then shows "V průběhu importu dat došlo k chybě!").
int RunImport(const ImportRunDefinition& definition, ImportProtocol& protocol,
              ImportCounters* counters = nullptr);

// The price-list run: 0 finished or cancelled, -1 failed, -2 a recalculation of
// phase II failed. Phase I's rows are marked (Chyba, Znacka = the run's time)
// until phase II recalculates them.
int ImportPriceList(const ImportDefinitionSettings& settings, ImportProtocol& protocol,
                    ImportCounters& counters);
// The address run: 0 finished or cancelled, -1 failed.
int ImportAddresses(const ImportDefinitionSettings& settings, ImportProtocol& protocol,
                    ImportCounters& counters);

// Texts a run shows or writes.
namespace ImportRunMessages {
inline constexpr char RunFailed[] = "V průběhu importu dat došlo k chybě!";
inline constexpr char CancelPhaseOne[] =
    "Opravdu chcete přerušit import ? Varování: dosud naimportované záznamy budou odstraněny "
    "z ceníku a dosud zaktualizované záznamy budou vráceny do stavu před importem!";
inline constexpr char CancelPhaseTwo[] =
    "Opravdu chcete přerušit přepočet ? Varování: nepřepočtené záznamy nebude možné použít!";
inline constexpr char CancelAddresses[] = "Opravdu chcete přerušit import ?";
inline constexpr char Cancelled[] = "Operace přerušena uživatelem!";
// The closing line of a run that the user stopped (after the date and time " hod").
inline constexpr char ClosingCancelled[] = "Import dat - Přerušeno ";
inline constexpr char Closing[] = "Import dat - Dokončeno ";
} // namespace ImportRunMessages
