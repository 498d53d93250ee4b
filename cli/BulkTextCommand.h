#pragma once

#include <QStringList>
#include <functional>

// tarvel-cli bulk-text [--sheet ID] [--group ID] --set FIELD=TEXT ...
//                      [--identifiers set|add|remove CODES]
// `openFirm` opens the firm named on the command line (false after its message).
// Returns the exit code.
int BulkTextCommand(const QStringList& args, const std::function<bool()>& openFirm);
