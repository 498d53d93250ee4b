#pragma once

#include "pricelist/BulkRun.h"
#include "pricelist/PriceGroups.h"

#include <QString>
#include <QStringList>

// Repricing ("Přecenit nákupní a prodejní ceny"): optionally sets chosen price
// values on the selected items (phase I, which marks them Chyba with the run's
// time in Znacka) and then recalculates them by the price rules (phase II). Without
// values to set, every item is recalculated at once.

// What a price value becomes: "Nastavit jednotně", "Navýšit o", "Vynásobit koef.".
enum class ValueAction { Set = 0, Raise = 1, Multiply = 2 };

struct RepricingValue {
    bool check = false;
    ValueAction action = ValueAction::Set;
    double value = 0;
};

// Page "Nastavit na položky" of the wizard (the --set options of the command line).
struct RepricingSettings {
    bool setValues = false; // "hromadně nastavit také vybrané cenové hodnoty"
    bool checkSazbaDPH = false;
    double sazbaDPH = 0;
    RepricingValue nakCena;  // set, raise, multiply
    RepricingValue marze;    // set, raise
    RepricingValue rabat;    // set, raise
    RepricingValue prodCena; // the basic price as entered: set, raise, multiply
    bool checkCenSkupina = false;
    QString cenSkupina; // empty: the group is cleared
    bool checkZaok = false;
    int zaok = 0;
    bool checkSDPH = false;
    bool sdph = false; // "s daní"
    bool checkPrepocitat = false;
    bool prepocitat = false; // "ano"
    int typHodnoty = 0;      // "pevné marže", "pevného rabatu"

    // Whether any value is checked.
    bool anyChecked() const;
};

struct RepricingResult {
    qint64 set = 0;          // items phase I wrote
    qint64 recalculated = 0; // items recalculated
    bool aborted = false;
    // Items phase I wrote that are still marked Chyba after phase II (another
    // writer changed their mark, or the run was stopped): their prices are not
    // recalculated, and the run said so instead of its completion message.
    qint64 notRecalculated = 0;
    QStringList lines; // the information window's lines (empty: nothing to show)
};

namespace RepricingMessages {
inline constexpr char Done[] = "Přecenění položek bylo dokončeno.";
inline constexpr char NotRecalculatedStart[] = "Přecenění nebylo dokončeno: ";
inline constexpr char NotRecalculatedEnd[] =
    " položek má nastavené nové údaje, ale jejich ceny nebyly přepočteny (jsou označeny jako "
    "chybné). Spusťte pro ně přecenění znovu.";
inline constexpr char CancelPhaseTwo[] =
    "Opravdu chcete přerušit přepočet ? Varování: aktualizované, ale nepřepočtené záznamy "
    "nebude možné použít!";
inline constexpr char CheckingLevels[] = "Kontrola cenových hladin, prosím čekejte...";
inline constexpr char Recalculation[] = "Přepočet cen";
inline constexpr char PhaseOne[] = "I. fáze: nastavení údajů na položkách";
inline constexpr char PhaseTwo[] =
    "II. fáze: přepočet cen aktualizovaných položek [počkejte prosím na dokončení...]";
// Refusals of values that cannot be set.
inline constexpr char CoefficientNotPositive[] = "Koeficient musí být větší než nula.";
inline constexpr char NegativeValue[] = "Cena nemůže být záporná.";
inline constexpr char UnknownRate[] = "Zvolená sazba DPH není mezi sazbami v nastavení programu.";
inline constexpr char GroupGone[] = "Zvolená cenová skupina již neexistuje: ";
inline constexpr char BelowZeroStart[] = "Navýšením o zápornou hodnotu by položka \"";
inline constexpr char BelowZeroEnd[] = "\" měla zápornou cenu. Přecenění nebylo provedeno.";
} // namespace RepricingMessages

// The completion message with the number of items the run recalculated:
// "Přecenění položek bylo dokončeno.\rPočet přepočtených položek: 90."
QString repricingDoneText(qint64 recalculated);

// The check of the page's values before the run: a coefficient of 0 or below, a
// negative price to set, a rate that is not 0 or a rate of the settings. False
// after the message.
bool checkRepricingValues(const RepricingSettings& settings);

// The whole run: the price-group check (an inconsistency stops it before any
// change), a chosen price group that no longer exists and a raise that would take
// a price of a selected item below zero (both stop it before any change), phase I
// and phase II, the change stamps written before and after and suspended between,
// the abort button with its question, the completion message. Items whose record
// lock another workstation holds are left alone and listed. Returns 0 when the
// run went (also when aborted), -1 when it stopped before any change. An engine
// error ends the run as DbError after what was written is committed. Another
// bulk run of the firm (BulkRunLock) refuses the run before any change (-1).
// Items of phase I that phase II did not recalculate are counted in
// result.notRecalculated and reported (warning) in place of the completion message.
int RunRepricing(const RepricingSettings& settings, const BulkSelection& selection,
                 BulkProgress& progress, RepricingResult& result,
                 const InformationWindowFn& show = {});

// The statement of phase I for the checked values.
QString repricingStatement(const RepricingSettings& settings);
// The WholeList selection statement of repricing.
QString repricingSelectionSql(const BulkSelection& selection);
