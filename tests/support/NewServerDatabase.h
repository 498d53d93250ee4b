#pragma once

#include <QString>

class PgTestCluster;

// A new, empty database on the tests' own server, created the way a firm's is
// (UTF-8, ICU with the Czech locale). With `prepared` it also gets the program's
// collations, domains and functions (pgDatabaseSetup()), as a firm database
// before its schema is made. Returns its connection string.
QString newServerDatabase(PgTestCluster& cluster, bool prepared = true);
