/*
 * Finds the main window among the top-level widgets and runs a list window in order: load, then
 * prepare or failed, then the error report or the modal run.
 */
#include "store/ui/ListWindowOpening.h"

#include "store/DataAccess.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

QWidget* programMainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmMain"))
            return top;
    return nullptr;
}

std::optional<int> openListWindow(QDialog& window, const QString& workingText,
                                  const std::function<void()>& load,
                                  const std::function<void()>& prepare,
                                  const std::function<void()>& failed)
{
    std::optional<DbError> error;
    {
        // Destroyed at the end of this block, so it still exists during failed and prepare but not
        // during the modal run.
        std::optional<WorkingScope> working;
        if (load)
            working.emplace(workingText);
        // Only DbError is held for later; another exception leaves the function, skipping both
        // failed and prepare.
        try {
            if (load)
                load();
        } catch (const DbError& e) {
            error = e;
        }
        if (error) {
            if (failed)
                failed();
        } else if (prepare) {
            prepare();
        }
    }
    if (error) {
        reportEngineError(*error); // after the working window is gone
        return std::nullopt;
    }
    return ui().exec(window);
}
