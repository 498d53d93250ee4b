/*
 * Converts spreadsheet cells and sheet names into the names and typed values an import works with.
 * The functions are independent of one another and keep no state. Failure is told by the return
 * value: -1 for a sheet, an invalid QVariant for a number or a date.
 */
#include "import/SheetTable.h"

#include <QDateTime>

#include <cmath>

QString sheetTableName(const QString& sheet)
{
    return sheet + QLatin1Char('$');
}

int findSheet(const QStringList& sheets, const QString& table)
{
    QString name = table;
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
        name = name.mid(1, name.size() - 2);
    // The name is tried whole before its "$" is cut off, so a sheet really called "A$" wins over
    // one called "A".
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            if (sheets[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        if (!name.endsWith(QLatin1Char('$')))
            break;
        name.chop(1);
    }
    return -1;
}

QStringList headerColumns(const std::vector<QVariant>& header)
{
    size_t count = header.size();
    while (count > 0 && !header[count - 1].isValid())
        --count;
    QStringList names;
    for (size_t i = 0; i < count; ++i) {
        const QVariant& value = header[i];
        QString name;
        if (value.typeId() == QMetaType::Double)
            name = QString::number(value.toDouble(), 'g', 15);
        else if (value.typeId() == QMetaType::QDate)
            name = value.toDate().toString(QStringLiteral("d.M.yyyy"));
        else if (value.typeId() == QMetaType::QDateTime)
            name = value.toDateTime().toString(QStringLiteral("d.M.yyyy H:mm:ss"));
        else if (value.typeId() == QMetaType::Bool)
            name = value.toBool() ? QStringLiteral("PRAVDA") : QStringLiteral("NEPRAVDA");
        else
            name = value.toString();
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(i + 1);
        names.append(name);
    }
    return names;
}

QVariant sheetNumber(double value)
{
    if (!std::isfinite(value))
        return {};
    // 2^53 bounds the whole numbers a double holds without gaps; the limit also keeps the cast
    // inside qint64.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return qint64(value);
    return value;
}

QVariant sheetDate(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return {};
    double days = std::floor(serial);
    qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    // Rounding to milliseconds can reach a full day, which QTime cannot hold: 1.9999999999 becomes
    // day 2 at 0 ms.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(qint64(days));
    } else {
        // The 1900 system counts a 29 February 1900 that never was (serial 60).
        if (days == 0 && ms > 0)
            return QDateTime(QDate(1899, 12, 30), QTime::fromMSecsSinceStartOfDay(int(ms)));
        if (days < 1)
            return {};
        // Serial 1 moves two days on to 1.1.1900 and 59 to 28.2.1900; 60 and 61 both give
        // 1.3.1900.
        date = QDate(1899, 12, 30).addDays(qint64(days) + (days < 61 ? 1 : 0));
    }
    // 1904 serials start four years later, so some below the limit above still pass the year 9999.
    if (!date.isValid() || date.year() > 9999)
        return {};
    if (ms == 0)
        return date;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}
