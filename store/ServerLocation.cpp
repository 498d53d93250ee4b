/*
 * Checks the values that locate a server database and writes them in the two quoted forms needed:
 * libpq connection values and SQL identifiers.
 */
#include "store/ServerLocation.h"

namespace {

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

bool ServerLocation::isValid() const
{
    // Only the host is trimmed for the test, so a host of blanks counts as missing.
    if (host.trimmed().isEmpty() || database.isEmpty() || user.isEmpty() || port < 1 ||
        port > 65535)
        return false;
    for (const QString* value : {&host, &database, &user, &sslMode, &sslRootCert})
        if (hasControlCharacter(*value))
            return false;
    return true;
}

QString quoteConnectionValue(const QString& value)
{
    QString out = value;
    // Backslashes go first; the other way round, the backslash added before a quote would be
    // doubled too. Example: a'b\c becomes 'a\'b\\c'.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString ServerLocation::connectionString(const QString& password, int connectTimeout) const
{
    // A list of servers ("db1,db2", a primary and its standby) is tried in turn
    // for the one that takes writes, also when a lost link is opened again after
    // the standby was promoted.
    QString s =
        QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=%5 "
                       "target_session_attrs=read-write")
            .arg(quoteConnectionValue(host), QString::number(port), quoteConnectionValue(database),
                 quoteConnectionValue(user), QString::number(connectTimeout));
    // Empty settings are left out so that libpq applies its own default.
    if (!sslMode.isEmpty())
        s += QStringLiteral(" sslmode=") + quoteConnectionValue(sslMode);
    if (!sslRootCert.isEmpty())
        s += QStringLiteral(" sslrootcert=") + quoteConnectionValue(sslRootCert);
    // Without this keyword libpq looks in the password file itself.
    if (!password.isEmpty())
        s += QStringLiteral(" password=") + quoteConnectionValue(password);
    return s;
}

ServerLocation ServerLocation::withDatabase(const QString& name) const
{
    ServerLocation other = *this;
    other.database = name;
    return other;
}

QString ServerLocation::serverText() const
{
    return host + QLatin1Char(':') + QString::number(port);
}

bool isValidDatabaseName(const QString& name)
{
    // PostgreSQL cuts identifiers to 63 bytes, so bytes count and not letters: 32 times "ř" is 64
    // bytes and is refused.
    if (name.isEmpty() || name.toUtf8().size() > 63 || name.front().isDigit())
        return false;
    // Letters of any script pass, so Czech names are allowed.
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    return true;
}

QString quoteIdentifier(const QString& name)
{
    QString out = name;
    // Inside a quoted identifier only the double quote needs escaping: a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}
