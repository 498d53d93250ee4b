#pragma once

#include "import/ImportRun.h"
#include "import/MoneyImport.h"
#include "store/Dataset.h"

#include <QString>
#include <functional>

// The import window TfrmImportMain without its widgets: the five pages, which
// buttons the bar shows, the definition list, and the steps "Další >" and
// "< Zpět" take. The window shows what this says and forwards its clicks.
class ImportWizard {
public:
    enum Page { Welcome = 0, Definitions = 1, Money = 2, Protocol = 3, BeforeStart = 4 };

    // The button bar.
    struct Buttons {
        bool back = false;
        bool next = true;
        bool close = true;
        bool cancel = false; // "Přerušit"
    };

    // OpenImport's start: the in-use probe of the global database (the network
    // notice), the definitions read, the welcome page with "Další >" and "Zavřít",
    // CancelRequested cleared.
    void open();

    Page page() const { return m_page; }
    const Buttons& buttons() const { return m_buttons; }
    bool networkNoticeVisible() const { return m_networkNotice; }
    bool errorLabelVisible() const { return m_runFailed; }
    bool runDone() const { return m_runDone; }

    Dataset& definitions() { return m_list; }
    // "Opravit", "Kopírovat" and "Vyjmout".
    bool listButtonsEnabled() const;

    // "Další >" on the current page; `protocol` receives the run's lines (page 4).
    void next(ImportProtocol& protocol);
    // "< Zpět".
    void back();

    // Called when the page or the buttons change while a step still runs (the
    // run shows page 3 with "Přerušit" before it starts).
    std::function<void()> stateChanged;

    // Page 4's file field: the definition's file when the page opens.
    QString sourceFile;
    // The definition about to run (after "Další >" on page 1).
    const ImportRunDefinition& definition() const { return m_definition; }

private:
    void nextFromDefinitions();
    void run(ImportProtocol& protocol);
    void runMoney(ImportProtocol& protocol);

    Page m_page = Welcome;
    Buttons m_buttons;
    bool m_networkNotice = false;
    bool m_runFailed = false;
    bool m_runDone = false;
    Dataset m_list;
    ImportRunDefinition m_definition;
    MoneyImportSettings m_money; // a kind-10 definition's keys (page 2)
};
