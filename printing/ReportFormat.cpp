/*
 * Turns numbers, stored dates and bracketed field expressions into the pieces a report prints. A
 * number pattern is cut into prefix, digit core and suffix: the core decides decimals and
 * grouping, the other two are copied to the output unchanged. Dates are converted by fromOleDate
 * and printed with a Qt date pattern. Parsing an expression only splits the text and looks up no
 * values. The functions share no changing state and can be called in any order.
 */
#include "printing/ReportFormat.h"

#include "store/OleDate.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {

const QChar kGroupSeparator(0x00A0); // no-break space: a number never breaks a line

bool isPatternChar(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') ||
           c == QLatin1Char(',') || c == QLatin1Char(' ');
}

// Rounds to four decimals, then strips trailing zeros and a bare point: 12.5 becomes "12.5000" and
// ends as "12,5". Stripping stops at the point, so 100 keeps its own zeros. A tiny value such as
// -0.00001 leaves "-0", which is replaced by "0".
QString plainNumber(double value)
{
    QString s = QString::number(value, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace

// With "# ### ##0.00 Kč" the core is "# ### ##0.00" and the suffix " Kč", so 1234567.5 prints as
// "1 234 567,50 Kč". NaN and infinity give an empty text.
QString formatReportNumber(double value, const QString& pattern)
{
    if (!std::isfinite(value))
        return QString();
    if (pattern.isEmpty())
        return plainNumber(value);
    int start = 0;
    while (start < pattern.size() && pattern[start] != QLatin1Char('#') &&
           pattern[start] != QLatin1Char('0'))
        ++start;
    if (start == pattern.size())
        return pattern; // no digits in the pattern: a fixed text
    int end = start;
    while (end < pattern.size() && isPatternChar(pattern[end]))
        ++end;
    while (end > start && pattern[end - 1] == QLatin1Char(' '))
        --end; // "0.00 %": the space belongs to the suffix
    const QString core = pattern.mid(start, end - start);
    const int point = core.indexOf(QLatin1Char('.'));
    // "0" after the point is a decimal always printed, "#" one printed when not zero.
    int decimals = 0, required = 0;
    if (point >= 0)
        for (int i = point + 1; i < core.size(); ++i) {
            if (core[i] == QLatin1Char('0'))
                ++required;
            if (core[i] == QLatin1Char('0') || core[i] == QLatin1Char('#'))
                ++decimals;
        }
    const QString integral = point >= 0 ? core.left(point) : core;
    const bool grouped = integral.contains(QLatin1Char(' ')) || integral.contains(QLatin1Char(','));

    // The sign is left out here and decided from the rounded digits below.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString whole = digits, fraction;
    if (decimals > 0) {
        const int dot = digits.indexOf(QLatin1Char('.'));
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
        // With "0.0#" the value 2.5 gives the fraction "50", cut to "5"; with "0.##" the value 3
        // loses its whole fraction and the comma with it.
        while (fraction.size() > required && fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
    }
    if (grouped && whole.size() > 3) {
        QString out;
        const int n = whole.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out += kGroupSeparator;
            out += whole[i];
        }
        whole = out;
    }
    bool negative = false; // "-0,00" is printed as "0,00"
    if (value < 0)
        for (QChar d : digits)
            negative = negative || (d >= QLatin1Char('1') && d <= QLatin1Char('9'));
    QString result = pattern.left(start);
    if (negative)
        result += QLatin1Char('-');
    result += whole;
    if (!fraction.isEmpty())
        result += QLatin1Char(',') + fraction;
    result += pattern.mid(end);
    return result;
}

bool isDatePattern(const QString& pattern)
{
    // Digit characters are tested first, so "0 dní" counts as a number pattern despite its "d".
    if (pattern.contains(QLatin1Char('#')) || pattern.contains(QLatin1Char('0')))
        return false;
    return pattern.contains(QLatin1Char('d')) || pattern.contains(QLatin1Char('M')) ||
           pattern.contains(QLatin1Char('y'));
}

QString formatReportDate(double oleDays, const QString& pattern)
{
    const QDateTime when = fromOleDate(oleDays);
    if (!when.isValid())
        return QString();
    // An empty pattern or a number pattern falls back to the default date form.
    return when.date().toString(isDatePattern(pattern) ? pattern : QStringLiteral("d. M. yyyy"));
}

ReportExpression ReportExpression::parse(const QString& text)
{
    ReportExpression e;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Must come before the field test: "[[Field]" then stays the literal text "[Field]".
        if (c == QLatin1Char('[') && i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal += QLatin1Char('[');
            i += 2;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int close = text.indexOf(QLatin1Char(']'), i + 1);
            // An empty "[]" fails this test and is copied as text, like an unclosed bracket.
            if (close > i + 1) {
                const QString inner = text.mid(i + 1, close - i - 1);
                if (!literal.isEmpty()) {
                    e.parts.push_back({literal, QString(), QString()});
                    literal.clear();
                }
                // The first bar separates the format, which is kept untrimmed; the field name is
                // trimmed.
                const int bar = inner.indexOf(QLatin1Char('|'));
                Part p;
                p.field = (bar >= 0 ? inner.left(bar) : inner).trimmed();
                if (bar >= 0)
                    p.format = inner.mid(bar + 1);
                e.parts.push_back(p);
                e.hasFields = true;
                i = close + 1;
                continue;
            }
        }
        literal += c;
        ++i;
    }
    if (!literal.isEmpty())
        e.parts.push_back({literal, QString(), QString()});
    return e;
}
