#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// The tables of both kinds of database, described once; the CREATE TABLE
// statements of new databases and templates are generated from this list.

// Database structure versions this program is built for.
constexpr int kGlobalDatabaseVersion = 3;
constexpr int kFirmDatabaseVersion = 7;

struct ColumnDef {
    QString name;
    QString type;         // declared type: INTEGER, DOUBLE, BIT, DATETIME, TEXT(n), LONGTEXT, BLOB
    bool noCase = false;  // a code compared without regard to case (COLLATE UNICASE)
    int sinceVersion = 0; // added by the upgrade to this version; left out of older databases
};

struct TableDef {
    QString name;
    bool hasKey = true;       // autonumber ID as the first column
    QList<ColumnDef> columns; // without ID
    QStringList indexed;      // columns the program looks rows up by
    int sinceVersion = 0;     // created by the upgrade to this version; absent from older ones
};

const QList<TableDef>& globalTables();
const QList<TableDef>& firmTables();

// "CREATE TABLE ..." for a table as it stands in a database of `version`.
QString createTableStatement(const TableDef& table, int version);
// "CREATE INDEX ..." statements of a table.
QStringList createIndexStatements(const TableDef& table);

// Creates all tables (and their indexes) of an empty database and writes the one
// `Verze` row. An older version leaves out the columns its upgrade adds.
void createGlobalSchema(Connection& connection, int version = kGlobalDatabaseVersion);
void createFirmSchema(Connection& connection, int version = kFirmDatabaseVersion);
