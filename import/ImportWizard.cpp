/*
 * Drives the import window from the welcome page to the protocol. next() goes from Welcome to
 * Definitions, where the selected row's kind leads to BeforeStart or Money, and from there starts
 * the run, which ends on Protocol; back() works only until a run has begun. m_list supplies the
 * selected row, and m_definition or m_money carries its settings to the run. open() resets the
 * page, buttons and flags for a new pass.
 */
#include "import/ImportWizard.h"

#include "import/ImportDefinitions.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Ui.h"

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

void ImportWizard::open()
{
    m_networkNotice = OtherWorkstationRunning();
    LoadImportDefinitions(m_list);
    m_page = Welcome;
    m_buttons = Buttons{};
    m_runFailed = false;
    m_runDone = false;
    app().cancelRequested = false;
}

bool ImportWizard::listButtonsEnabled() const
{
    return importListButtonsEnabled(m_list);
}

void ImportWizard::next(ImportProtocol& protocol)
{
    switch (m_page) {
    case Welcome:
        LoadImportDefinitions(m_list);
        // Puts the selection on the definition that nextFromDefinitions last remembered in the
        // firm profile.
        m_list.locate(QStringLiteral("ID"), firmProfile().importId);
        m_buttons.back = true;
        m_page = Definitions;
        break;
    case Definitions:
        nextFromDefinitions();
        break;
    case BeforeStart:
        run(protocol);
        break;
    case Money:
        runMoney(protocol);
        break;
    case Protocol:
        break;
    }
}

void ImportWizard::back()
{
    switch (m_page) {
    case Definitions:
        m_page = Welcome;
        m_buttons.back = false;
        break;
    case Money:
    case BeforeStart:
        m_page = Definitions;
        break;
    case Welcome:
    case Protocol:
        break;
    }
}

void ImportWizard::nextFromDefinitions()
{
    if (m_list.isEmpty()) {
        ui().information(S(ImportMessages::ListEmpty));
        return;
    }
    // Stored before the kind is examined, so the choice is remembered even when the page does not
    // change.
    firmProfile().importId = int(m_list.integer(QStringLiteral("ID")));
    const int kind = int(m_list.integer(QStringLiteral("TypOperace")));
    if (kind == ImportKind::PriceList || kind == ImportKind::Addresses) {
        // Starting from a new object keeps settings of a definition chosen before a step back out
        // of this one.
        m_definition = ImportRunDefinition();
        m_definition.kind = kind;
        m_definition.settings.setDefaults(kind);
        LoadImportSettings(kind, m_list.text(QStringLiteral("Nastaveni")), m_definition.settings,
                           db().agenda);
        sourceFile = m_definition.settings.fileName;
        m_page = BeforeStart;
    } else if (kind == ImportKind::MoneyOffers) {
        m_definition = ImportRunDefinition();
        m_definition.kind = kind;
        // A nonzero result leaves the wizard on Definitions, where another row can be chosen.
        if (PrepareMoneyImport(m_list.text(QStringLiteral("Nastaveni")), m_money) == 0)
            m_page = Money;
    }
}

void ImportWizard::run(ImportProtocol& protocol)
{
    if (sourceFile.isEmpty()) {
        ui().warning(S(ImportMessages::EnterSourceFile));
        return;
    }
    // The run uses this file; the stored definition keeps its own.
    m_definition.settings.fileName = sourceFile;
    // Page and buttons switch before RunImport because that call returns only when the run is
    // over; stateChanged lets the window show them meanwhile.
    m_page = Protocol;
    m_buttons = Buttons{false, false, false, true};
    m_runFailed = false;
    if (stateChanged)
        stateChanged();
    const int rc = RunImport(m_definition, protocol);
    m_runFailed = rc != 0;
    m_runDone = true;
    // Only "Uložit protokol" and "Zavřít" remain: another run needs a new opening.
    m_buttons = Buttons{false, false, true, false};
}

void ImportWizard::runMoney(ImportProtocol& protocol)
{
    // Unlike run(), this ignores sourceFile: the input is m_money, filled in nextFromDefinitions.
    m_page = Protocol;
    m_buttons = Buttons{false, false, false, true};
    m_runFailed = false;
    if (stateChanged)
        stateChanged();
    const int rc = ImportMoneyOffers(m_money, protocol);
    m_runFailed = rc != 0;
    m_runDone = true;
    m_buttons = Buttons{false, false, true, false};
}
