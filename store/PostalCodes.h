#pragma once

#include <QList>
#include <QString>

class Connection;

// The Czech Post list of postal codes taken into the global table Mista.
//
// The published list is a ";"-separated text file in windows-1250 with a header
// row (NAZCOBCE;PSC;NAZPOST;...). Each distinct pair of postal code (PSC) and
// post office (NAZPOST) becomes one row: PSC without spaces, Misto = NAZPOST.

struct PostalPlace {
    QString psc;
    QString misto;
    bool operator==(const PostalPlace&) const = default;
};

struct PostalCodeList {
    QList<PostalPlace> places; // distinct, sorted by code and place
    QString error;             // a Czech text saying why the file cannot be used
    bool ok() const { return error.isEmpty(); }
};

// Reads and checks the file; nothing is written.
PostalCodeList readPostalCodeList(const QString& path);

// Replaces all rows of Mista with `places` in one transaction; an engine error
// rolls back (the old list stays) and is thrown.
void replacePostalCodes(Connection& global, const QList<PostalPlace>& places);

// Both steps: the number of rows written, or -1 with `error` set, Mista unchanged.
int importPostalCodes(Connection& global, const QString& path, QString* error = nullptr);
