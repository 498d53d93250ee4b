// WorkingScope: the working window for a scope's lifetime, nested scopes and
// scopes left by an exception.
#include "store/Ui.h"
#include "tests/support/ScriptedUi.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The working window as the user sees it: its text, or "" when hidden.
QString shown(const ScriptedUi& ui)
{
    return ui.workingVisible ? ui.workingTexts.last() : QString();
}

TEST(WorkingScope, AnInnerScopeShowsItsTextAndGivesTheOuterOneBack)
{
    ScriptedUi ui;
    {
        WorkingScope outer(QStringLiteral("Ukládání položky"));
        EXPECT_EQ(shown(ui), QStringLiteral("Ukládání položky"));
        {
            WorkingScope inner(QStringLiteral("Načítám seznam"));
            EXPECT_EQ(shown(ui), QStringLiteral("Načítám seznam"));
            inner.setText(QStringLiteral("Načítám seznam 2"));
            EXPECT_EQ(shown(ui), QStringLiteral("Načítám seznam 2"));
        }
        EXPECT_EQ(shown(ui), QStringLiteral("Ukládání položky"));
    }
    EXPECT_EQ(shown(ui), QString());
}

TEST(WorkingScope, AnExceptionHidesTheWindowAndLeavesNothingBehind)
{
    ScriptedUi ui;
    try {
        WorkingScope outer(QStringLiteral("Mazání položek"));
        WorkingScope inner(QStringLiteral("Načítám seznam"));
        throw std::runtime_error("bad_alloc");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(shown(ui), QString());
    // A later scope starts from nothing: leaving it hides the window.
    {
        WorkingScope next(QStringLiteral("Ukládání"));
        EXPECT_EQ(shown(ui), QStringLiteral("Ukládání"));
    }
    EXPECT_EQ(shown(ui), QString());
}

} // namespace
