#pragma once

#include <QString>
#include <QStringList>

// Settings texts (import definitions, price-list print settings): lines
// "name=value" separated by CR LF, read by name without regard to case (the first
// line with the name counts, a missing name reads as empty), booleans "-1" and "0".
class SettingsText {
public:
    SettingsText() = default;
    explicit SettingsText(const QString& text);

    QString text(const QString& name) const;   // empty when missing
    bool boolean(const QString& name) const;   // "-1"/"1"/"True" true; anything else false
    qint64 integer(const QString& name) const; // not a number: 0
    double number(const QString& name) const;  // decimal comma or point; not a number: 0

    void add(const QString& name, const QString& value);
    void add(const QString& name, bool value);
    void add(const QString& name, int value);
    void add(const QString& name, qint64 value);
    void addNumber(const QString& name, double value);

    // The lines joined by CR LF.
    QString toString() const;

private:
    QStringList m_lines;
};

// The text of a fixed number as the settings keep it (the workstation's decimal
// separator, no grouping) and back (comma or point; false when not a number).
QString fixedNumberText(double value);
bool parseFixedNumber(const QString& text, double& value);
