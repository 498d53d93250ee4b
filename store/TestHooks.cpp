/*
 * Each hook reads its own environment variable afresh on every call and returns at once when it is
 * unset or names another point.
 */
#include "store/TestHooks.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

void testKillPoint(const char* name)
{
    const char* at = std::getenv("TARVEL_KILL_AT");
    // SIGKILL cannot be caught, so no destructor or buffer flush runs; 137 is 128 + 9, the shell's
    // code for that signal.
    if (at && QByteArray(at) == QByteArray(name)) {
        ::kill(::getpid(), SIGKILL);
        ::_exit(137);
    }
}

void testPausePoint(const char* name)
{
    const char* at = std::getenv("TARVEL_PAUSE_AT");
    if (!at)
        return;
    const QByteArray value(at);
    // Splits at the first colon, so the path may hold more of them; an empty name is refused.
    const qsizetype colon = value.indexOf(':');
    if (colon <= 0 || value.left(colon) != QByteArray(name))
        return;
    const QString file = QFile::decodeName(value.mid(colon + 1));
    QFile reached(file + QStringLiteral(".reached"));
    if (reached.open(QIODevice::WriteOnly))
        reached.close();
    QDeadlineTimer deadline(120000);
    while (!QFileInfo::exists(file) && !deadline.hasExpired())
        QThread::msleep(20);
}
