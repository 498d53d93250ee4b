#pragma once

#include <QStringList>
#include <functional>

// tarvel-cli reprice [--sheet ID] [--group ID] [--rate R] [--set NAME=VALUE ...]
// `openFirm` opens the firm named on the command line (false after its message).
// Returns the exit code.
int RepriceCommand(const QStringList& args, const std::function<bool()>& openFirm);
