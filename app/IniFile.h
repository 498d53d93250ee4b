#pragma once

#include <QList>
#include <QString>

// INI files with Windows semantics: section and key names without regard to case,
// no escaping, "key=value" lines, ";" comments, the first occurrence of a key wins.
// Unknown lines are kept when the file is written back.
class IniFile {
public:
    IniFile() = default;
    // Reads the file; a missing or unreadable file reads as empty (false).
    bool load(const QString& path);
    // Reads the text of an INI file held in memory.
    void parse(const QByteArray& bytes);
    // Writes all sections back (UTF-8, CR LF line ends). False on failure.
    bool save(const QString& path) const;
    // The text save() writes.
    QByteArray data() const;

    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    bool contains(const QString& section, const QString& key) const;
    // Booleans in the integer form: "0" false, other integers true; anything else
    // gives the default.
    bool boolValue(const QString& section, const QString& key, bool defaultValue) const;
    int intValue(const QString& section, const QString& key, int defaultValue) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void setBool(const QString& section, const QString& key, bool value)
    {
        setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QStringList sections() const;
    // Removes a section with all its keys (no-op when missing).
    void removeSection(const QString& section);
    QStringList keys(const QString& section) const;

private:
    struct Entry {
        QString key;   // empty for a comment or foreign line
        QString value; // the raw line when key is empty
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    Section* find(const QString& name);
    const Section* find(const QString& name) const;
    QList<Section> m_sections;
};
