#pragma once

#include <QStringList>
#include <functional>

// tarvel-cli export-xml offers --out FILE --offer NUMBER [--offer NUMBER ...]
// tarvel-cli export-xml addresses --out FILE [--id ID ...]
//
// One offer number exports that offer; several are marked in the order given, and
// the file then holds them as the offer list writes marked offers (the last
// marked first). Addresses: the given IDs marked, or all addresses. `openFirm`
// opens the firm after the arguments were checked (false after its message).
// Returns the exit code: 0 written, 1 failed, 2 wrong arguments.
int ExportXmlCommand(const QStringList& args, const std::function<bool()>& openFirm);
