#include "printing/ui/PrintWindow.h"

#include "printing/ReportRegistry.h"
#include "printing/ui/TfrmTisk.h"
#include "store/Ui.h"

int OpenPrintWindow(int module, const QString& filter)
{
    if (!printModule(module))
        return 0;
    ui().showWorking(true, QStringLiteral("Příprava tiskového procesu...\r[čekejte prosím]"));
    TfrmTisk window(module, filter);
    ui().showWorking(false);
    const int result = ui().exec(window);
    window.finish();
    return result;
}
