/*
 * Runs one action at a time: a call arriving during another's run gets false, also when nested.
 */
#include "store/ui/BusyFlag.h"

#include "store/ui/CommandBoundary.h"

bool BusyFlag::run(const std::function<void()>& action)
{
    if (m_busy)
        return false;
    m_busy = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_busy};
    runCommand(action);
    return true;
}
