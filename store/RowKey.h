#pragma once

#include <QString>

// Statements that address one row end in "WHERE ID = <digits>" (the key is written
// into the text). Binding the key instead lets every such statement share one
// prepared form; returns the text up to the key and the key, or an empty text.
inline QString splitTrailingRowKey(const QString& sql, qint64& key)
{
    int end = int(sql.size());
    while (end > 0 && sql.at(end - 1).isSpace())
        --end;
    int digits = end;
    while (digits > 0 && sql.at(digits - 1).isDigit())
        --digits;
    if (digits == end || end - digits > 18)
        return QString();
    int pos = digits;
    while (pos > 0 && sql.at(pos - 1).isSpace())
        --pos;
    if (pos == 0 || sql.at(pos - 1) != QLatin1Char('='))
        return QString();
    --pos;
    while (pos > 0 && sql.at(pos - 1).isSpace())
        --pos;
    static const QLatin1String where("WHERE ID");
    if (pos < where.size() + 1)
        return QString();
    const QString tail = sql.mid(pos - where.size(), where.size());
    if (tail.compare(where, Qt::CaseInsensitive) != 0 || !sql.at(pos - where.size() - 1).isSpace())
        return QString();
    key = sql.mid(digits, end - digits).toLongLong();
    return sql.left(digits);
}

// The parameter that carries the split row key.
inline const QString kRowKeyParameter = QStringLiteral("__RowKey");
