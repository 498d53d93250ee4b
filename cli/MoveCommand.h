#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// tarvel-cli move-items --items ID,ID,... --sheet ID --group ID
// tarvel-cli move-groups --groups ID,ID,... --sheet ID
// `command` is "move-items" or "move-groups"; `openFirm` opens the firm named on
// the command line (false after its message). Returns the exit code.
int MoveCommand(const QString& command, const QStringList& args,
                const std::function<bool()>& openFirm);
