/*
 * Turns engine errors and standard exceptions of a user's command into messages and a false
 * result. The button overload checks the button and hands on to the busy one, which raises the
 * flag and hands on to the plain one.
 */
#include "store/ui/CommandBoundary.h"

#include "store/DataAccess.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include <QAbstractButton>
#include <exception>

QString generalErrorMessage(const QString& what)
{
    return QStringLiteral("Při provádění příkazu došlo k neočekávané chybě:\r") + what;
}

bool runCommand(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const DbError& e) {
        reportEngineError(e);
    } catch (const std::exception& e) {
        ui().error(generalErrorMessage(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

bool runCommand(BusyFlag& busy, const std::function<void()>& command)
{
    if (busy.busy())
        return false;
    // Raised after the check, since busy() would otherwise see this command's own flag.
    const BusyFlag::Raise raised(busy);
    return runCommand(command);
}

bool runCommand(BusyFlag& busy, const QAbstractButton* button, const std::function<void()>& command)
{
    if (button && !button->isEnabled())
        return false;
    return runCommand(busy, command);
}
