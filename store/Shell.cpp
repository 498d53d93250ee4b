/*
 * Hands addresses, documents and the calculator to the Ui port and turns some of its results into
 * messages for the user.
 */
#include "store/Shell.h"

#include "store/AppState.h"
#include "store/Paths.h"

#include <QFileInfo>

void OpenUrl(const QString& address)
{
    const QString url = address.contains(QLatin1String("http://"), Qt::CaseInsensitive) ||
                                address.contains(QLatin1String("https://"), Qt::CaseInsensitive)
                            ? address
                            : QStringLiteral("http://") + address;
    ui().openUrl(url);
}

void SendMailTo(const QString& address)
{
    ui().openUrl(QStringLiteral("mailto:") + address);
}

void OpenDocument(const QString& file)
{
    if (!QFileInfo::exists(file)) {
        ui().warning(QStringLiteral("Soubor ") + file + QStringLiteral(" neexistuje!"));
        return;
    }
    // Only a missing association is reported here; other results are dropped, whereas OpenFile
    // returns the result to its caller.
    if (ui().openUrl(file) == Ui::ShellResult::NoAssociation)
        ui().information(QStringLiteral("Se souborem ") + file +
                         QStringLiteral(" není asociován žádný program."));
}

Ui::ShellResult OpenFile(const QString& file)
{
    return ui().openUrl(file);
}

void RunCalculator()
{
    if (ui().startCalculator() == Ui::ShellResult::NotFound)
        ui().information(QStringLiteral("Program \"Kalkulačka\" není v systému nainstalován."));
}
