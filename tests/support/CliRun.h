#pragma once

#include <QString>
#include <QStringList>

// The command-line program run as a whole process, as a user's script runs it.
struct CliResult {
    int code = -1; // the exit code; -1 when it crashed or did not end within two minutes
    QString out;
    QString err;
};

// Runs the built tarvel-cli with these arguments. `fileLimit` > 0: the files it
// writes may not grow beyond that many bytes, as on a full disk.
CliResult runCli(const QStringList& args, qint64 fileLimit = 0);

// Runs the tarvel-cli of another program folder (a test's own installation, with
// its own Run.ini): the built program linked or copied into `programFolder`.
CliResult runCliIn(const QString& programFolder, const QStringList& args);
