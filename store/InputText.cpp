/*
 * Turns typed amounts and dates into values and formats dates for display. Input is accepted only
 * when the whole trimmed text fits the expected form; otherwise the caller gets nullopt or an
 * invalid QDate. Dates without a full year are completed from a reference date passed in by the
 * caller.
 */
#include "store/InputText.h"

#include <QRegularExpression>

namespace {

bool isGroupSpace(QChar c)
{
    // Besides the plain space, the no-break and narrow no-break spaces that formatted numbers
    // contain.
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

std::optional<double> readAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString digits; // sign, digits and "." as read by QString::toDouble
    int separators = 0;
    bool sawDigit = false;
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // isDigit also accepts digits of other scripts, hence the ASCII limit.
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            sawDigit = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
            digits += c;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (++separators > 1)
                return std::nullopt; // "1.234,5", "1,2,3": not one decimal separator
            digits += QLatin1Char('.');
        } else if (isGroupSpace(c) && sawDigit && separators == 0) {
            // a space between digit groups of the whole part: "1 234"
            if (i + 1 >= trimmed.size() || !trimmed.at(i + 1).isDigit())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Rejects an empty text, a lone sign and a lone separator.
    if (!sawDigit)
        return std::nullopt;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {

QDate yearlessDate(int day, int month, const QDate& reference, YearlessDate yearless)
{
    if (!QDate::isValid(2000, month, day)) // 2000 is a leap year: 29.2. may be a date
        return QDate();
    if (yearless == YearlessDate::OnOrAfter) {
        // 29.2. waits for the next leap year.
        for (int year = reference.year(); year <= reference.year() + 8; ++year) {
            const QDate date(year, month, day);
            if (date.isValid() && date >= reference)
                return date;
        }
        return QDate();
    }
    QDate best;
    for (int year = reference.year() - 4; year <= reference.year() + 4; ++year) {
        const QDate date(year, month, day);
        // The strict comparison keeps the earlier date on a tie. With the reference 15.12.2025,
        // "3.1." becomes 3.1.2026, 19 days away.
        if (date.isValid() &&
            (!best.isValid() || qAbs(date.daysTo(reference)) < qAbs(best.daysTo(reference))))
            best = date;
    }
    return best;
}

} // namespace

QDate readDate(const QString& text, const QDate& reference, YearlessDate yearless)
{
    // The dot after the month is required: "5.3." fits, "5.3" does not.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2})\\.\\s*(\\d{1,2})\\.(?:\\s*(\\d{4}|\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const QString yearText = m.captured(3);
    if (yearText.isEmpty())
        return yearlessDate(day, month, reference, yearless);
    int year = reference.year();
    if (yearText.size() == 4) {
        year = yearText.toInt();
    } else if (yearText.size() == 2) {
        // The year of the century nearest to the reference: within 50 years of it.
        year = reference.year() / 100 * 100 + yearText.toInt();
        if (year > reference.year() + 50)
            year -= 100;
        else if (year <= reference.year() - 50)
            year += 100;
    }
    return QDate(year, month, day); // invalid for "31.2.2027"
}

QString dateText(const QDate& date)
{
    // Gives "5.3.2027" without leading zeros, a form readDate accepts.
    return date.isValid() ? date.toString(QStringLiteral("d.M.yyyy")) : QString();
}
