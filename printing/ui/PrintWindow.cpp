#include "printing/ui/PrintWindow.h"

#include "store/Ui.h"

// Interim: the print window is being built.
int OpenPrintWindow(int, const QString&)
{
    ui().information(QStringLiteral("Tisk zatím není k dispozici."));
    return 0;
}
