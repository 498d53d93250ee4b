/*
 * Finds the real spelling of a path by walking it from the left, one component at a time, and
 * listing a folder only where the spelling given does not exist. The other lookups here build on
 * that walk.
 */
#include "store/Paths.h"

#include "store/AppState.h"

#include <QDir>
#include <QFileInfo>

QString resolvePathCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const bool trailing = path.endsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString candidate = current + part;
        // An exact match wins over entries that differ only in case.
        if (QFileInfo::exists(candidate.isEmpty() ? QStringLiteral(".") : candidate)) {
            current = candidate + QLatin1Char('/');
            continue;
        }
        const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
        QString found;
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        }
        // One unmatched component discards the corrections made so far, so the result is never a
        // mix of both spellings.
        if (found.isEmpty())
            return path; // nothing matches: the caller gets its own spelling
        current += found + QLatin1Char('/');
    }
    // The walk puts a slash after each component, even a final file name: "/data/a.TXT" may end as
    // "/data/A.txt/". It stays only if the caller wrote one.
    if (!trailing && current.endsWith(QLatin1Char('/')))
        current.chop(1);
    return current;
}

bool existsNoCase(const QString& path)
{
    return QFileInfo::exists(resolvePathCase(path));
}

QString NormalizeFolder(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    if (!t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t;
}

QString helpTopicPath(const QString& topic)
{
    return resolvePathCase(app().resFolder + QStringLiteral("help/") + topic);
}
