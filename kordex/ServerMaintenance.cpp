/*
 * Reads PostgreSQL connections from an INI file and runs VACUUM ANALYZE on one of them per call.
 * readServerDatabases() gathers the keys of a section and has fromSection() turn them into a
 * ServerDatabase; MaintainServerDatabase() connects with the string built there and names the
 * database in its result. Reading the file opens no connection, so a wrong entry shows up only
 * when its own maintenance fails.
 */
#include "kordex/ServerMaintenance.h"

#include <QMap>
#include <libpq-fe.h>
#include <memory>

namespace kordex {

namespace {

// A value of a libpq connection string: quoted, with \ and ' escaped, so that no
// value can add a keyword of its own.
QString quoted(const QString& value)
{
    QString out = value;
    // Backslashes go first, or the ones added before quotes would be doubled in turn: a'b becomes
    // 'a\'b', and an empty value becomes ''.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

ServerDatabase fromSection(const QString& name, const QMap<QString, QString>& values)
{
    ServerDatabase d;
    d.name = name;
    const QString host = values.value(QStringLiteral("host"));
    const QString port = values.value(QStringLiteral("port"), QStringLiteral("5432"));
    const QString database = values.value(QStringLiteral("database"));
    QStringList parts{QStringLiteral("host=") + quoted(host),
                      QStringLiteral("port=") + quoted(port),
                      QStringLiteral("dbname=") + quoted(database),
                      QStringLiteral("user=") + quoted(values.value(QStringLiteral("user"))),
                      QStringLiteral("connect_timeout=10")};
    for (const auto& [key, keyword] :
         {std::pair{"sslmode", "sslmode"}, std::pair{"sslrootcert", "sslrootcert"}}) {
        const QString value = values.value(QLatin1String(key));
        // An empty setting is left out of the string, so libpq applies its own default.
        if (!value.isEmpty())
            parts << QLatin1String(keyword) + QLatin1Char('=') + quoted(value);
    }
    d.connection = parts.join(QLatin1Char(' '));
    d.location = QStringLiteral("%1 na %2:%3").arg(database, host, port);
    return d;
}

} // namespace

QList<ServerDatabase> readServerDatabases(const QString& iniPath)
{
    QList<ServerDatabase> out;
    QString section;
    QMap<QString, QString> values;
    // Closes the section read so far; a section of another name yields no entry. The values are
    // cleared either way, so no key carries over into the next section.
    const auto flush = [&] {
        if (section.startsWith(QLatin1String("SERVER:"), Qt::CaseInsensitive))
            out << fromSection(section.mid(7).trimmed(), values);
        else if (section.compare(QLatin1String("GLOBALSERVER"), Qt::CaseInsensitive) == 0)
            out << fromSection(QStringLiteral("GLOBAL"), values);
        values.clear();
    };
    const QStringList lines = readIniText(iniPath).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            flush();
            section = t.mid(1, t.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // Keys are lower-cased to match the lookups in fromSection(), and a repeated key keeps its
        // last value. Only the first "=" splits the line, so a value may contain more.
        if (eq > 0)
            values.insert(t.left(eq).trimmed().toLower(), t.mid(eq + 1).trimmed());
    }
    // No header follows the last section, so it is closed here.
    flush();
    return out;
}

RepairResult MaintainServerDatabase(const ServerDatabase& database)
{
    const std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
        PQconnectdb(database.connection.toUtf8().constData()), PQfinish);
    // A failed connection still has an object carrying its error text, which is copied before
    // PQfinish() frees it.
    if (PQstatus(conn.get()) != CONNECTION_OK)
        return {1,
                QStringLiteral("Chyba: databázi %1 (%2) nelze otevřít:\r%3")
                    .arg(database.name, database.location,
                         QString::fromUtf8(PQerrorMessage(conn.get())).trimmed()),
                QString()};
    // Sent as a single command outside a transaction block, as VACUUM requires. The result is
    // declared after the connection and so is cleared before it closes.
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexec(conn.get(), "VACUUM ANALYZE"), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        return {1,
                QStringLiteral("Chyba: údržba databáze %1 (%2) se nezdařila:\r%3")
                    .arg(database.name, database.location,
                         QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed()),
                QString()};
    return {0, QString(),
            QStringLiteral("%1 (%2): místo po smazaných řádcích uvolněno a statistiky obnoveny "
                           "(VACUUM ANALYZE).")
                .arg(database.name, database.location)};
}

} // namespace kordex
