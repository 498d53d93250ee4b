// The command boundary of the windows' buttons: how a failing command ends, and
// the busy flag that keeps a second click out while a command runs.
#include "store/ui/CommandBoundary.h"
#include "store/DbError.h"
#include "tests/support/ScriptedUi.h"

#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

TEST(CommandBoundary, EveryFailureEndsInOneErrorBoxAndLowersTheBusyFlag)
{
    struct Case {
        const char* name;
        std::function<void()> command;
        bool completed;
        QStringList errors;
    };
    const std::vector<Case> cases = {
        {"completed", [] {}, true, {}},
        {"engine error",
         [] { throw DbError(QStringLiteral("database is locked"), 5); },
         false,
         {QStringLiteral("database is locked")}},
        {"other exception",
         [] { throw std::runtime_error("vector::_M_range_check"); },
         false,
         {QStringLiteral(
             "Při provádění příkazu došlo k neočekávané chybě:\rvector::_M_range_check")}},
        {"out of memory",
         [] { throw std::bad_alloc(); },
         false,
         {QStringLiteral("Při provádění příkazu došlo k neočekávané chybě:\rstd::bad_alloc")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi ui;
        BusyFlag busy;
        bool raisedWhileRunning = false;
        EXPECT_EQ(runCommand(busy,
                             [&] {
                                 raisedWhileRunning = busy.busy();
                                 c.command();
                             }),
                  c.completed);
        EXPECT_TRUE(raisedWhileRunning);
        EXPECT_FALSE(busy.busy());
        EXPECT_EQ(ui.texts(Ui::MessageKind::Error), c.errors);
        // The next click runs again.
        bool ranAgain = false;
        EXPECT_TRUE(runCommand(busy, [&] { ranAgain = true; }));
        EXPECT_TRUE(ranAgain);
    }
}

TEST(CommandBoundary, AClickWhileTheWindowsCommandRunsOrOnADisabledButtonIsIgnored)
{
    ScriptedUi ui;
    BusyFlag busy;
    QPushButton button;
    int nestedRuns = 0;
    EXPECT_TRUE(runCommand(busy, &button, [&] {
        // The command's own window lets messages run: a second click arrives.
        EXPECT_FALSE(runCommand(busy, &button, [&] { ++nestedRuns; }));
        EXPECT_FALSE(runCommand(busy, [&] { ++nestedRuns; }));
        // Work of its own that is not a click still runs.
        runCommand([&] { ++nestedRuns; });
    }));
    EXPECT_EQ(nestedRuns, 1);

    button.setEnabled(false);
    bool ran = false;
    EXPECT_FALSE(runCommand(busy, &button, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(CommandBoundary, TheWindowsOwnRedrawingRaisesTheFlagForItsScope)
{
    BusyFlag busy;
    {
        const BusyFlag::Raise redrawing(busy);
        bool ran = false;
        EXPECT_FALSE(runCommand(busy, [&] { ran = true; })); // a tab the window itself set
        EXPECT_FALSE(ran);
    }
    EXPECT_FALSE(busy.busy());
}

} // namespace
