/*
 * Runs the print window for a known module and returns 0 without opening one for an unknown
 * module.
 */
#include "printing/ui/PrintWindow.h"

#include "printing/ReportRegistry.h"
#include "printing/ui/TfrmTisk.h"
#include "store/Ui.h"

#include <optional>

int OpenPrintWindow(int module, const QString& filter)
{
    if (!printModule(module))
        return 0;
    std::optional<WorkingScope> working(
        std::in_place, QStringLiteral("Příprava tiskového procesu...\r[čekejte prosím]"));
    TfrmTisk window(module, filter);
    // The waiting notice must end before exec blocks.
    working.reset();
    const int result = ui().exec(window);
    window.finish();
    return result;
}
