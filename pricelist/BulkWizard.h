#pragma once

#include "pricelist/BulkRun.h"
#include "pricelist/BulkTextUpdate.h"
#include "pricelist/Repricing.h"

#include <QString>

// The repricing wizard TfrmPreceneni and the bulk text wizard TfrmNastavText
// without their widgets: the pages, the buttons the bar shows, the checks of
// "Další >", the way "< Zpět" goes, and the run on the last page. The window
// fills the page values from its controls before it forwards a click.
class BulkWizard {
public:
    enum class Kind { Repricing, BulkText };
    enum Page { Welcome = 0, Values = 1, Filter = 2, Ready = 3, Working = 4 };

    struct Buttons {
        bool back = false;
        bool next = true;
        bool close = true;   // "Storno" or "Zavřít"
        bool cancel = false; // "Přerušit"
    };

    // The filter page (main window only).
    struct FilterChoice {
        bool all = true; // "provést změny na všech položkách v ceníku ..."
        bool bySheet = false;
        qint64 sheetId = 0;
        QString sheetName;
        bool byGroup = false;
        qint64 groupId = 0;
        QString groupName;
        bool byRate = false; // repricing only
        double rate = 0;
    };

    BulkWizard(Kind kind, BulkRunMode mode);

    // The wizard opening: the network probe, the welcome page, CancelRequested
    // cleared.
    void open();

    Kind kind() const { return m_kind; }
    BulkRunMode mode() const { return m_mode; }
    Page page() const { return m_page; }
    const Buttons& buttons() const { return m_buttons; }
    bool networkNoticeVisible() const { return m_networkNotice; }
    bool tipVisible() const { return m_mode != BulkRunMode::WholeList; }

    // "Další >": checks the page and moves on; on page 3 shows page 4 (only
    // "Přerušit"), runs and returns the run's result in *ran (0 when it went).
    // False when the page refused (after its message) or nothing changed.
    bool next(BulkProgress& progress, const InformationWindowFn& show, int* ran = nullptr);
    // "< Zpět".
    void back();

    // Called when the page or the buttons change while "Další >" still runs.
    std::function<void()> stateChanged;

    // The page values.
    RepricingSettings repricing;
    BulkTextSettings texts;
    FilterChoice filter;
    // The marked items or groups (the price-list window's modes).
    BulkSelection marks;

    // The selection the run works on.
    BulkSelection selection() const;

    // Texts of the window.
    static const char* const kFilterWrong;
    static const char* const kSheetMissing;
    static const char* const kGroupMissing;
    static const char* const kNetworkNotice;
    static const char* const kTip;

private:
    bool checkFilter() const;
    bool hasValuesPage() const;

    Kind m_kind;
    BulkRunMode m_mode;
    Page m_page = Welcome;
    Buttons m_buttons;
    bool m_networkNotice = false;
};
