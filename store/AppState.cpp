#include "store/AppState.h"

namespace {
AppState g_state;
}

AppState& app()
{
    return g_state;
}

void resetAppState()
{
    g_state = AppState();
}
