#pragma once

#include <QDateTime>

// Date/Time values as the databases and stamp files keep them: days since
// 30 December 1899, the time of day as the fraction.
double toOleDate(const QDateTime& dt);
double toOleDate(const QDate& d);
QDateTime fromOleDate(double days);
double oleNow(); // current local time
