/*
 * Drives the page sequence of both bulk wizards and starts the run they lead to. The window calls
 * open() first, fills the public page values and forwards clicks to next() and back(), which pick
 * the neighbouring page from the wizard's kind, its mode and the settings. Pages that do not apply
 * are skipped in both directions, so the two switches have to stay mirror images. The run executes
 * inside next(), on the caller's stack.
 */
#include "pricelist/BulkWizard.h"

#include "store/AppState.h"
#include "store/Locks.h"
#include "store/Ui.h"

const char* const BulkWizard::kFilterWrong =
    "Nastavte správně filtr nebo jej vypněte (zaškrtněte \"Provést změny na všech "
    "položkách...\").";
const char* const BulkWizard::kSheetMissing = "Vyberte list nebo filtr vypněte.";
const char* const BulkWizard::kGroupMissing = "Vyberte skupinu nebo filtr vypněte.";
const char* const BulkWizard::kNetworkNotice =
    "Upozornění: na některé další stanici v síti je nyní spuštěný tento program - to sice přímo "
    "neznemožňuje použití této funkce, celá operace však může být výrazně pomalejší. Pokud je to "
    "možné, ukončete na ostatních stanicích program.";
const char* const BulkWizard::kTip =
    "Tip: pokud chcete operaci provést v celém listu (nebo celé skupině), je vhodnější tuto "
    "funkci spustit z hlavní plochy volbou Ostatní / Operace s ceníkem >> přecenění nákupních a "
    "prodejních cen.";

// selection() hands out marks as it is in the marked modes, so its mode must match. Code that
// replaces marks as a whole has to set the mode again.
BulkWizard::BulkWizard(Kind kind, BulkRunMode mode) : m_kind(kind), m_mode(mode)
{
    marks.mode = mode;
}

void BulkWizard::open()
{
    m_networkNotice = OtherWorkstationRunning();
    m_page = Welcome;
    m_buttons = Buttons{};
    app().cancelRequested = false;
}

bool BulkWizard::hasValuesPage() const
{
    return m_kind == Kind::BulkText || repricing.setValues;
}

// The group box alone does not count as a filter: without a sheet or, for repricing, a rate, the
// page is refused. The IDs must be positive because 0 means no filter in BulkSelection and would
// silently widen the run.
bool BulkWizard::checkFilter() const
{
    const bool rate = m_kind == Kind::Repricing && filter.byRate;
    if (!filter.all && !filter.bySheet && !rate) {
        ui().information(QString::fromUtf8(kFilterWrong));
        return false;
    }
    if (filter.all)
        return true;
    if (filter.bySheet && filter.sheetId <= 0) {
        ui().information(QString::fromUtf8(kSheetMissing));
        return false;
    }
    if (filter.byGroup && filter.groupId <= 0) {
        ui().information(QString::fromUtf8(kGroupMissing));
        return false;
    }
    return true;
}

// The group is taken over only together with a sheet, and unticked choices stay at their defaults,
// so values left over on the page do not narrow the run.
BulkSelection BulkWizard::selection() const
{
    if (m_mode != BulkRunMode::WholeList)
        return marks;
    BulkSelection s;
    s.mode = BulkRunMode::WholeList;
    if (filter.all)
        return s;
    if (filter.bySheet) {
        s.sheetId = filter.sheetId;
        if (filter.byGroup)
            s.groupId = filter.groupId;
    }
    if (m_kind == Kind::Repricing && filter.byRate)
        s.rate = filter.rate;
    return s;
}

// A text wizard on marked items goes Welcome, Values, Ready, Working; repricing of the whole list
// without set values goes Welcome, Filter, Ready, Working. A run that returns -1 still yields true
// here, so the caller must look at *ran.
bool BulkWizard::next(BulkProgress& progress, const InformationWindowFn& show, int* ran)
{
    const bool withFilter = m_mode == BulkRunMode::WholeList;
    switch (m_page) {
    case Welcome:
        m_page = hasValuesPage() ? Values : withFilter ? Filter : Ready;
        break;
    case Values:
        if (m_kind == Kind::Repricing ? !checkRepricingValues(repricing)
                                      : !checkBulkTextValues(texts))
            return false;
        m_page = withFilter ? Filter : Ready;
        break;
    case Filter:
        if (!checkFilter())
            return false;
        m_page = Ready;
        break;
    case Ready: {
        m_page = Working;
        m_buttons = Buttons{false, false, false, true};
        // The window has to show the working page now, since next() does not return until the run
        // is over.
        if (stateChanged)
            stateChanged();
        // A press left from earlier would otherwise stop the new run at its first test of the
        // button.
        app().cancelRequested = false;
        int rc = 0;
        if (m_kind == Kind::Repricing) {
            RepricingResult result;
            rc = RunRepricing(repricing, selection(), progress, result, show);
        } else {
            BulkTextResult result;
            rc = RunBulkTextUpdate(texts, selection(), progress, result, show);
        }
        if (ran)
            *ran = rc;
        return true;
    }
    case Working:
        return false;
    }
    m_buttons.back = m_page != Welcome;
    return true;
}

// On Welcome and Working nothing changes, so a run cannot be left this way.
void BulkWizard::back()
{
    const bool withFilter = m_mode == BulkRunMode::WholeList;
    switch (m_page) {
    case Values:
        m_page = Welcome;
        break;
    case Filter:
        m_page = hasValuesPage() ? Values : Welcome;
        break;
    case Ready:
        m_page = withFilter ? Filter : hasValuesPage() ? Values : Welcome;
        break;
    default:
        return;
    }
    m_buttons.back = m_page != Welcome;
}
