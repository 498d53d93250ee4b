/*
 * Converts between Qt dates and day numbers by counting days from kEpoch.
 */
#include "store/OleDate.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
}

double toOleDate(const QDateTime& dt)
{
    return double(kEpoch.daysTo(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

double toOleDate(const QDate& d)
{
    return double(kEpoch.daysTo(d));
}

QDateTime fromOleDate(double days)
{
    // Rounding down keeps the time part non-negative: -1.25 splits into day -2 and 0.75, which is
    // 18:00.
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

double oleNow()
{
    return toOleDate(QDateTime::currentDateTime());
}
