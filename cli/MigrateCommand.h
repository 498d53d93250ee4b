#pragma once

#include <QStringList>
#include <functional>

// tarvel-cli --firm F migrate --to postgresql://... [--replace] [--global]
// tarvel-cli --firm F migrate --to-file NAME.MDB [--from postgresql://...] [--replace]
//
// Copies the firm (with --global the global database) from its file to a
// database on a server (created when missing), or from a server back to a file
// NAME.MDB in the data folder, and prints each table's row count and checksum
// on both sides. The source is the firm opened as the program opens it (an
// older file is upgraded first); --from names a server database as the source
// instead. A target that already holds data is refused unless --replace. The
// run holds the exclusive-operation lock of the data folder, so no workstation
// works with the firm meanwhile and a second migration is refused. Returns the
// exit code: 0 when every table matches, 1 on any difference or error, 2 when
// the options do not fit.
int MigrateCommand(const QStringList& args, const std::function<bool()>& openFirm);
