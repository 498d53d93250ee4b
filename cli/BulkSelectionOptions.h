#pragma once

#include "pricelist/BulkRun.h"

#include <QString>
#include <QStringList>
#include <cstdio>

// What the bulk commands of tarvel-cli share: printing, numbers, lists of IDs and
// the --sheet/--group filter.
namespace cli {

inline void out(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
}

inline void err(const QString& text)
{
    std::fprintf(stderr, "%s\n",
                 QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8().constData());
}

// A number with a decimal point or comma.
inline bool parseNumber(QString text, double& value)
{
    bool ok = false;
    value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

// "12,15,3": IDs in the order given; false for anything else.
inline bool parseIds(const QString& text, QList<qint64>& ids)
{
    ids.clear();
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            return false;
        ids.append(id);
    }
    return !ids.isEmpty();
}

// The filter of the main window's wizards from --sheet and --group (a group
// alone takes its own sheet). False after the message when either does not exist.
bool settleFilter(qint64 sheetId, qint64 groupId, BulkSelection& selection);

} // namespace cli
