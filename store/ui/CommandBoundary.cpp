#include "store/ui/CommandBoundary.h"

#include "store/DbError.h"
#include "store/Ui.h"

#include <QAbstractButton>
#include <exception>

bool runCommand(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const DbError& e) {
        ui().showWorking(false);
        ui().error(e.message());
    } catch (const std::exception& e) {
        ui().showWorking(false);
        ui().error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void runButtonCommand(QAbstractButton* button, const std::function<void()>& command)
{
    if (button && (!button->isEnabled() || button->property("busy").toBool()))
        return;
    if (button)
        button->setProperty("busy", true);
    runCommand(command);
    if (button)
        button->setProperty("busy", false);
}
