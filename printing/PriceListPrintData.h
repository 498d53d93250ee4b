#pragma once

#include "store/Dataset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The price-list print and export: the settings of the window "Tisk - export
// ceníku" (TfrmTiskExpCeniku) as a settings text, and the four print tables the
// reports of modules 2 and 3 and the workbook templates of modules 102 and 103
// read.

// clang-format off
struct PriceListPrintTables {   // the four print tables, under the names the reports and templates use
    Dataset hlavicka;           // mtTiskHlavicka (one row)
    Dataset sklady;             // mtTiskSklady
    Dataset skupiny;            // mtTiskSkupiny  (detail of sklady by Sklad = ID)
    Dataset zasoby;             // mtTiskZasoby   (detail of skupiny by Skupina = ID with groups,
                                //                 of sklady by Sklad = ID without)
    PriceListPrintTables();
    void close();               // empties all four
};
PriceListPrintTables& priceListPrintTables();
struct PriceListPrintView {     // what the price-list window contributes
    int currentSheet = 0;       // 0: the first sheet by Poradi
    bool groupsOn = true;
    QString groupSort, itemSort;  // ORDER BY texts (defaults when empty)
    QString itemFilter; bool itemFilterOn = false;
};
// Fills the four tables from a settings text (the window's settings-text format) as OK of the
// settings window does, without any window; binds nothing and opens no print window.
// Returns 0, or -1 when the user cancelled through the working window.
int FillPriceListPrintTables(const QString& settingsText, const PriceListPrintView& view);
// clang-format on
//
// The sort texts are a field name of the list, optionally followed by ASC or DESC
// (the price-list window's sort field); another text sorts by the default field
// (groups by Nazev, items by Popis) and never reaches a statement. Items are
// sorted with the Czech collation like the window's lists and go out in that
// order within their group (or sheet), groups in that order within their sheet.
// The item filter is an expression of the item list's filter syntax; one the
// filter engine refuses gives its warning and -1, as a cancel does. After -1 the
// tables are empty. A settings text naming sheets or groups that no longer exist
// skips them; "selected sheets" with none left gives empty tables.

// ---- the settings of the window

// Captions of a price column's source besides a price level's abbreviation.
inline constexpr const char* kColumnUnset = "< neurčeno >";
inline constexpr const char* kColumnBasePrice = "zákl. prodejní";

enum class SheetChoice { Current = 1, All = 2, Selected = 3 }; // "VyberListu"
enum class GroupChoice { All = 1, Selected = 2 };              // "VyberSkupin"

struct PriceColumn {
    QString source = QString::fromUtf8(kColumnUnset); // the caption: unset, base price or a level
    bool withVat = false;                             // "s daní" (else "bez daně")
    QString heading;                                  // at most 30 characters

    bool operator==(const PriceColumn&) const = default;
};

struct PriceListPrintSettings {
    SheetChoice sheets = SheetChoice::Current;
    QList<qint64> sheetIds; // checked sheets, in list order
    bool noSheetNames = false;
    GroupChoice groups = GroupChoice::All;
    QList<qint64> groupIds; // checked groups, in list order
    bool dealer = false;
    bool baseFallback = false; // "TisknoutZPC"
    bool ownHeading = false;
    QString ownHeadingText; // at most 255 characters
    std::array<PriceColumn, 6> columns;

    // The settings text, keys in their fixed order, CR LF line ends.
    QString toText() const;
    // Reads a settings text; a value that does not convert takes its default, a
    // missing text gives the standard state.
    static PriceListPrintSettings fromText(const QString& text);

    bool operator==(const PriceListPrintSettings&) const = default;
};

// The filter lists behind the window's check lists: every sheet by Poradi
// (mtFiltrSkladu) and every group by sheet (mtFiltrSkupin, named "(sheet) • group").
struct PriceListFilterLists {
    struct Row {
        qint64 id = 0;
        bool checked = false;
        QString nazev;
    };
    QList<Row> sheets;
    QList<Row> groups;

    // Reads both lists from the open firm, all unchecked.
    void load();
    // Checks the rows whose IDs the settings name (IDs no longer in a list are
    // skipped) and unchecks the others.
    void check(const PriceListPrintSettings& settings);
    // The checked IDs in list order.
    QList<qint64> checkedSheets() const;
    QList<qint64> checkedGroups() const;
};

// The settings as the window restores them: IDs of sheets and groups that no
// longer exist dropped, the others in list order.
PriceListPrintSettings reconcileWithLists(const PriceListPrintSettings& settings,
                                          const PriceListFilterLists& lists);

// OK's check of the selection; empty when it passes, else the information text.
QString priceListSelectionProblem(const PriceListPrintSettings& settings, bool groupsOn);

// The prices of the six dealer columns for row `row` of `items` (rows of Zasoby):
// unset none; the base price with or without VAT by the column; a level: the item's
// price group found by its code (CenSkupina), the level by its abbreviation in
// that group, priced by the pricing library; a level the group lacks gives the
// base price with the fallback on, else none. A column without a price stays
// empty in the print tables (null), so neither the print nor the export shows a
// price there. Groups and levels are the main
// window's tables (db().mtCenSkup, db().mtCenSkupPol), loaded by the caller. The
// item's fields are read once per item, a price group by its code once per build.
class DealerColumnPrices {
public:
    std::array<std::optional<double>, 6> compute(const PriceListPrintSettings& settings,
                                                 const Dataset& items, int row);

private:
    QHash<QString, qint64> m_groupIds; // lower-case code -> group ID, -1 for none
};

// The print module the settings go out under: 2 (print with groups), 3 (print
// without), 102 and 103 for the export.
int priceListPrintCode(bool groupsOn, bool exportToFile);

// The state of the window "Tisk - export ceníku" without its widgets: the
// settings, the filter lists, the loaded named setting and the print/export
// choice, with the window's routines.
class PriceListPrintSetup {
public:
    static constexpr int LastUsedMemo = 8; // "Aktuální tiskový filtr ceníku"

    PriceListPrintSettings settings;
    PriceListFilterLists lists;
    QString settingName;  // lblNazevNastaveni
    qint64 settingId = 0; // the loaded Filtry row, 0 for none
    bool exportToFile = false;
    PriceListPrintView view;

    PriceListPrintSetup();

    // Opening steps 2 and 5: the filter lists, the standard state, then the last
    // used state.
    void open(const PriceListPrintView& priceListView);
    // The standard state; the print/export choice stays.
    void ResetPriceListSettings();
    // -1: the last used state (per-user memo 8); otherwise a Filtry row's ID (a row
    // that is gone loads as the standard state).
    void LoadPriceListSettings(qint64 source);
    // -1: as the last used state; 0: a new Filtry row under settingName, whose ID
    // becomes settingId; an ID: overwrites that row. The checks are taken from
    // the filter lists first. False after the save failure message.
    bool SavePriceListSettings(qint64 target);
    // The check states of the filter lists (which the window's check lists
    // change) into the settings.
    void takeChecks();
    // OK's check, after takeChecks; false after the information message.
    bool checkSelection();
    // The module the output goes to: 2, 3, 102 or 103.
    int printCode() const { return priceListPrintCode(view.groupsOn, exportToFile); }
};
