/*
 * Holds a settings text as a list of lines that lookups scan from the top and additions append to.
 * The typed readers go through the text lookup and fall back to zero or false, so a missing name
 * and a malformed value look alike to the caller. Adding a name that is already there lengthens
 * the joined text, but readers still get the earlier line.
 */
#include "store/SettingsText.h"

#include <QLocale>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

SettingsText::SettingsText(const QString& text)
{
    QString normal = text;
    // CR LF has to go first; replacing single CRs earlier would turn each CR LF into two line
    // breaks.
    normal.replace(kCrLf, QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines = normal.split(QLatin1Char('\n'));
}

QString SettingsText::text(const QString& name) const
{
    for (const QString& line : m_lines) {
        // Only the first '=' separates, so "a=b=c" gives "b=c" for the name "a".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

bool SettingsText::boolean(const QString& name) const
{
    const QString v = text(name).trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok && n != 0;
}

qint64 SettingsText::integer(const QString& name) const
{
    bool ok = false;
    const qint64 n = text(name).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

double SettingsText::number(const QString& name) const
{
    double value = 0;
    return parseFixedNumber(text(name), value) ? value : 0;
}

void SettingsText::add(const QString& name, const QString& value)
{
    m_lines.append(name + QLatin1Char('=') + value);
}

void SettingsText::add(const QString& name, bool value)
{
    add(name, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

void SettingsText::add(const QString& name, int value)
{
    add(name, QString::number(value));
}

void SettingsText::add(const QString& name, qint64 value)
{
    add(name, QString::number(value));
}

void SettingsText::addNumber(const QString& name, double value)
{
    add(name, fixedNumberText(value));
}

QString SettingsText::toString() const
{
    return m_lines.join(kCrLf);
}

QString fixedNumberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 is written as 0.3, with the
    // locale's separator.
    return locale.toString(value, 'g', 15);
}

bool parseFixedNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    // "1 234,5" becomes "1234.5", while "1.234,5" ends up with two points and is refused, leaving
    // the caller's value untouched.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}
