#pragma once

#include <QString>

class Connection;

// Document numbering series (table CisRady of the firm database).

struct DocumentNumber {
    bool found = false; // false: no series with that code, nothing changed
    QString prefix;
    qint64 number = 0; // the number given out (the series now holds number + 1)
    QString text;      // prefix + zero fill + digits; empty when not found
};

// Takes the next number of the series `code` and advances the series by one.
// Atomic across processes: the series is advanced by an update that only
// succeeds while it still holds the number read, and is read again otherwise.
DocumentNumber TakeDocumentNumber(const QString& code); // on db().agenda
DocumentNumber TakeDocumentNumber(Connection& firm, const QString& code);

// The formatted number: prefix, then zeros up to `digits` places (never more
// than five zeros), then the number, which is never shortened.
QString formatDocumentNumber(const QString& prefix, int digits, qint64 number);

// Creates the offers' series "NB" of a new firm (prefix "NB", 5 places, next
// number 1). Returns the new row's ID, or -1 after the save failure message.
qint64 createNumberingSeries(Connection& firm);
