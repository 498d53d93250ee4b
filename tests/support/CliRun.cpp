#include "tests/support/CliRun.h"

#include "tests/support/TempFolder.h"

#include <QProcess>

#include <csignal>
#include <sys/resource.h>

CliResult runCli(const QStringList& args, qint64 fileLimit)
{
    QProcess p;
    if (fileLimit > 0)
        p.setChildProcessModifier([fileLimit] {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {rlim_t(fileLimit), rlim_t(fileLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(builtProgramFolder() + QStringLiteral("tarvel-cli"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
