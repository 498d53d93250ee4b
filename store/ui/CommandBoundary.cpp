#include "store/ui/CommandBoundary.h"

#include "store/DbError.h"
#include "store/Ui.h"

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
