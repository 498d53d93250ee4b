/*
 * Holds the process's one AppState and decides whether the firm and global databases are server
 * databases or files.
 */
#include "store/AppState.h"

#include "store/Paths.h"

#include <QFileInfo>

namespace {
AppState g_state;
}

AppState& app()
{
    return g_state;
}

void resetAppState()
{
    // Assigns in place, so references obtained from app() stay valid.
    g_state = AppState();
}

bool DatabaseLocation::exists() const
{
    return server || QFileInfo(resolvePathCase(file)).isFile();
}

QString DatabaseLocation::displayName() const
{
    if (!server)
        return file;
    return server->database + QStringLiteral(" na serveru ") + server->serverText();
}

DatabaseLocation AppState::firmLocation() const
{
    // Keys are upper-cased, so a currentFirm of "Demo" finds "DEMO".
    const auto found = serverFirms.constFind(currentFirm.toUpper());
    if (found != serverFirms.constEnd())
        return {QString(), *found};
    return {firmDatabasePath(), std::nullopt};
}

DatabaseLocation AppState::globalLocation() const
{
    if (globalServer)
        return {QString(), globalServer};
    return {globalDatabasePath(), std::nullopt};
}
