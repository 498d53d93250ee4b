/*
 * Keeps a plain pointer to the installed windows, which it never deletes.
 */
#include "app/AppWindows.h"

namespace {
HeadlessWindows g_headless;
AppWindows* g_windows = nullptr;
} // namespace

AppWindows& windows()
{
    return g_windows ? *g_windows : g_headless;
}

void setWindows(AppWindows* w)
{
    g_windows = w;
}
