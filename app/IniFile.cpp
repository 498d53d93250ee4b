/*
 * Keeps an INI file in memory as an ordered list of sections, each with its entries in file order.
 * load() hands the bytes to parse(), and save() writes what data() builds, so changes reach the
 * disk only through save(). Comments and foreign lines travel as entries with an empty key; the
 * lookups skip them and data() writes them back in place. Names are compared without regard to
 * case, and the first match wins for reading and changing alike.
 */
#include "app/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

bool IniFile::load(const QString& path)
{
    // Cleared before the file is opened, so a failed load leaves an empty object and not the
    // values of the file read before.
    m_sections.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    parse(f.readAll());
    return true;
}

void IniFile::parse(const QByteArray& bytes)
{
    m_sections.clear();
    // INI files written by other tools may be in windows-1250; ours are UTF-8.
    QString text;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // UTF-8 goes first because it can be disproved: a windows-1250 "č" is the single byte 0xE8,
    // which before a plain letter is invalid UTF-8 and sets the error flag. Latin-1 is the last
    // resort when Qt has no windows-1250 decoder.
    text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp1250("windows-1250");
        text = cp1250.isValid() ? QString(cp1250.decode(bytes)) : QString::fromLatin1(bytes);
    }
    // A mark left at the start would hide the "[" of the first header, as trimmed() does not
    // remove it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A repeated header continues the section already there, so its entries are merged and
            // data() writes that section once.
            current = find(name);
            if (!current) {
                m_sections.append({name, {}});
                // Appending may move the list's elements, so the pointer is taken again after it.
                current = &m_sections.last();
            }
            continue;
        }
        if (!current) {
            if (!trimmed.isEmpty()) {
                // Text before the first header goes into a section without a name, which data()
                // writes without a header line.
                m_sections.append({QString(), {}});
                current = &m_sections.last();
            } else
                continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || eq < 0) {
            if (!trimmed.isEmpty())
                current->entries.append({QString(), line});
            continue;
        }
        const QString key = line.left(eq).trimmed();
        // Only the first "=" divides the line: "a = b=c" gives the key "a" and the value "b=c".
        current->entries.append({key, line.mid(eq + 1).trimmed()});
    }
}

bool IniFile::save(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), which also reports
    // an earlier failed write. Until then the old file stays whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data());
    return f.commit();
}

QByteArray IniFile::data() const
{
    QString out;
    for (const Section& s : m_sections) {
        if (!s.name.isEmpty())
            out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry& e : s.entries) {
            if (e.key.isEmpty())
                out += e.value + QLatin1String("\r\n");
            else
                out += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
        }
        // parse() drops blank lines, so these separators do not pile up over repeated saves.
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

IniFile::Section* IniFile::find(const QString& name)
{
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& name) const
{
    for (const Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

bool IniFile::boolValue(const QString& section, const QString& key, bool defaultValue) const
{
    bool ok = false;
    // A missing key reads as empty text, fails the conversion and gives the default, as "yes"
    // does; "2" gives true.
    const int v = value(section, key).trimmed().toInt(&ok);
    return ok ? v != 0 : defaultValue;
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int v = value(section, key).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    for (Entry& e : s->entries) {
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    // A new key goes to the end of its section, after any comments there.
    s->entries.append({key, value});
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        if (!s.name.isEmpty())
            out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty())
                out << e.key;
    return out;
}

void IniFile::removeSection(const QString& section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            return;
        }
    }
}
