/*
 * Opens a database from a file or on a server, and sees to the password in the second case. A
 * server is first tried with the password remembered in this run; if that fails, libpq is asked
 * for the reason, and only a missing or refused password leads to a prompt and another try. A
 * typed password that worked is remembered and, if the user agrees, written to libpq's password
 * file. The key of the remembered passwords and the lines of that file come from the same
 * function.
 */
#include "store/ServerLogin.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Passwords typed in this run, by the location they opened.
QHash<QString, QString>& typedPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

// A password belongs to the user on the server, whatever the database.
QString locationKey(const ServerLocation& l)
{
    // Example: host db1, port 5432 and user sklad give "db1:5432:*:sklad:". The escaping keeps two
    // different locations from sharing a key.
    return passwordFileLine(l.withDatabase(QStringLiteral("*")), QString());
}

// None means that the repeated attempt succeeded. Only NeedsPassword and Refused lead to a prompt.
enum class LoginProblem { None, NeedsPassword, Refused, Other };

// Why a connection failed, asked of libpq itself (its texts and the server's
// may be in any language): a password was wanted and none was at hand, or one
// was sent and the server said no.
LoginProblem loginProblem(const ServerLocation& location, const QString& password,
                          QString& serverText)
{
    // This is a second, separate connection made only to learn the reason, so a failed opening
    // contacts the server twice.
    PGconn* conn = PQconnectdb(location.connectionString(password).toUtf8().constData());
    if (!conn)
        return LoginProblem::Other;
    LoginProblem problem = LoginProblem::None;
    if (PQstatus(conn) != CONNECTION_OK) {
        serverText = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        if (PQconnectionNeedsPassword(conn))
            problem = LoginProblem::NeedsPassword;
        else if (PQconnectionUsedPassword(conn))
            problem = LoginProblem::Refused;
        else
            problem = LoginProblem::Other;
    }
    // libpq requires this for a failed connection too, or its memory leaks.
    PQfinish(conn);
    return problem;
}

QString describe(const ServerLocation& l)
{
    return QStringLiteral("uživatele ") + l.user + QStringLiteral(" k databázi ") + l.database +
           QStringLiteral(" na serveru ") + l.serverText();
}

QString unescapedField(const QString& field)
{
    QString out;
    // A backslash stands for the character after it; one at the very end has nothing to escape and
    // is kept.
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 1 < field.size())
            ++i;
        out += field[i];
    }
    return out;
}

// The first four fields of a password file line, unescaped.
QStringList lineKey(const QString& line)
{
    // Escapes are copied untouched, so an escaped colon does not end a field, and are resolved
    // once the field is complete. Example: db\:1:5432:*:sklad:x gives db:1, 5432, * and sklad. The
    // password is never parsed, and a line with fewer than four separators gives a shorter list
    // that matches no location.
    QStringList fields;
    QString current;
    for (int i = 0; i < line.size() && fields.size() < 4; ++i) {
        if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) {
            current += line[i];
            current += line[++i];
        } else if (line[i] == QLatin1Char(':')) {
            fields << unescapedField(current);
            current.clear();
        } else {
            current += line[i];
        }
    }
    return fields;
}

QString escapedField(const QString& value)
{
    QString out = value;
    // Backslashes first, or those added before colons would be doubled.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return out;
}

} // namespace

void rememberPassword(const ServerLocation& location, const QString& password)
{
    if (!password.isEmpty())
        typedPasswords().insert(locationKey(location), password);
}

void forgetTypedPasswords()
{
    typedPasswords().clear();
}

QString passwordFilePath()
{
    // libpq honours the same variable, so the program writes the file that libpq will read.
    const QString fromEnv = qEnvironmentVariable("PGPASSFILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/.pgpass");
}

QString passwordFileLine(const ServerLocation& l, const QString& password)
{
    return escapedField(l.host) + QLatin1Char(':') + QString::number(l.port) + QLatin1Char(':') +
           escapedField(l.database) + QLatin1Char(':') + escapedField(l.user) + QLatin1Char(':') +
           escapedField(password);
}

bool storePassword(const ServerLocation& location, const QString& password)
{
    const QString path = passwordFilePath();
    // Compared unescaped, so a line still matches if it was escaped differently by hand.
    const QStringList ours{location.host, QString::number(location.port), QStringLiteral("*"),
                           location.user};
    QStringList lines;
    QFile existing(path);
    if (existing.exists()) {
        // Giving up here keeps the existing lines; going on would replace the file with the new
        // line alone.
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        // libpq takes the first line that matches, so the old entry has to go or it would win over
        // the new one appended below. Other lines, comments included, stay in order.
        for (const QString& line : QString::fromUtf8(existing.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty() && lineKey(line) != ours)
                lines << line;
    }
    lines << passwordFileLine(location.withDatabase(QStringLiteral("*")), password);
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();

    // A new file private from its first byte (mkstemp makes it 0600), then put in
    // place whole.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    // mkstemp puts the real name into `temp`, which rename and unlink use later. The file lies in
    // the same folder as the target because rename cannot cross file systems.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    qsizetype written = 0;
    // write may take only part of the data or be interrupted by a signal. Any other failure ends
    // the loop, and the size check below notices it.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // fsync comes before the rename, so that the new name does not point to data not yet on disk.
    const bool ok =
        written == bytes.size() && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    // On failure the old password file is left as it was and only the temporary one is removed.
    if (!ok || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void openServerDatabase(Connection& connection, const ServerLocation& location, LoginPrompt prompt)
{
    const QString key = locationKey(location);
    QString password = typedPasswords().value(key);
    bool typed = false;
    // Round 0 uses the remembered password or none. Each of the rounds 0 to 2 may end in a prompt,
    // and a failure in round 3 throws, so the user gets at most three prompts.
    for (int round = 0;; ++round) {
        try {
            connection.openServer(location.connectionString(password));
            break;
        } catch (const DbError&) {
            QString serverText;
            const LoginProblem problem = loginProblem(location, password, serverText);
            // Rethrows the original error, as a password would not help: the server cannot be
            // reached, for instance, or the second attempt went through.
            if (problem == LoginProblem::None || problem == LoginProblem::Other)
                throw;
            const QString refused = QStringLiteral("Databázový server odmítl přihlášení ") +
                                    describe(location) +
                                    QStringLiteral(". Zkontrolujte heslo.\r\r") + serverText;
            const QString failure =
                problem == LoginProblem::Refused
                    ? refused
                    : QStringLiteral("Databázový server vyžaduje heslo ") + describe(location) +
                          QStringLiteral(". Zadejte je, nebo je uložte do souboru ") +
                          passwordFilePath() + QLatin1Char('.');
            if (prompt == LoginPrompt::Never || round >= 3)
                throw DbError(failure);
            // Shown only for a password typed here; when a remembered or stored one is refused,
            // the prompt comes straight away.
            if (problem == LoginProblem::Refused && typed)
                ui().error(refused);
            // Cancelling and an empty answer both end the login with the error text prepared
            // above.
            QString answer;
            if (!ui().inputPassword(QStringLiteral("Heslo k databázovému serveru"),
                                    QStringLiteral("Zadejte heslo ") + describe(location) +
                                        QLatin1Char(':'),
                                    answer) ||
                answer.isEmpty())
                throw DbError(failure);
            password = answer;
            typed = true;
        }
    }
    // A password that was not typed now is already remembered or came from elsewhere, so there is
    // nothing to save.
    if (!typed)
        return;
    // Done only after a successful opening, and it replaces a remembered password that no longer
    // worked.
    typedPasswords().insert(key, password);
    const QString file = passwordFilePath();
    // storePassword runs only after a yes. If it fails, the user is told, but the connection stays
    // open.
    if (ui().confirm(QStringLiteral("Uložit heslo do souboru ") + file +
                     QStringLiteral(" (čitelného jen pro vás), aby je program příště "
                                    "nežádal?")) &&
        !storePassword(location, password))
        ui().error(QStringLiteral("Heslo se nepodařilo uložit do souboru ") + file +
                   QLatin1Char('.'));
}

void openDatabase(Connection& connection, const DatabaseLocation& location, LoginPrompt prompt)
{
    // A server location takes precedence; the file path is used only without one, and `prompt`
    // then has no effect.
    if (location.server)
        openServerDatabase(connection, *location.server, prompt);
    else
        connection.open(resolvePathCase(location.file));
}
