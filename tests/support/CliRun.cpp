/*
 * Runs the command-line program as a child process and collects its exit code and both output
 * streams, read as UTF-8. runCliIn first puts the program into the given folder, then both entry
 * points share runProgram.
 */
#include "tests/support/CliRun.h"

#include "tests/support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

CliResult runProgram(const QString& program, const QStringList& args, qint64 fileLimit)
{
    QProcess p;
    // The modifier runs in the child before the program starts, so the limit never binds the test
    // process. Ignoring SIGXFSZ outlasts the exec: a write past the limit then fails with an error
    // instead of killing the program.
    if (fileLimit > 0)
        p.setChildProcessModifier([fileLimit] {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {rlim_t(fileLimit), rlim_t(fileLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

CliResult runCli(const QStringList& args, qint64 fileLimit)
{
    return runProgram(builtProgramFolder() + QStringLiteral("tarvel-cli"), args, fileLimit);
}

CliResult runCliIn(const QString& programFolder, const QStringList& args)
{
    const QString built = builtProgramFolder() + QStringLiteral("tarvel-cli");
    // The name is appended as it is, so `programFolder` must end with a slash.
    const QString own = programFolder + QStringLiteral("tarvel-cli");
    // A hard link costs nothing; another file system gets a copy.
    if (!QFileInfo::exists(own) &&
        ::link(QFile::encodeName(built).constData(), QFile::encodeName(own).constData()) != 0)
        QFile::copy(built, own);
    return runProgram(own, args, 0);
}
