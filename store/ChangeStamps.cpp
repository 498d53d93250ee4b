#include "store/ChangeStamps.h"

#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/OleDate.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QtEndian>
#include <cstring>

namespace {

RememberedStamps g_stamps;

// A server firm keeps its stamps in a table of its database and announces each
// write on a notification channel, which the firm connection listens on.
const QString kChannel = QStringLiteral("tarvel_zmeny");
// Tables whose notification came and whose stamp is not read since.
QSet<QString> g_notified;
// The server's clock as a day number (UTC, so that it never steps back an hour).
const char kServerNow[] = "EXTRACT(EPOCH FROM clock_timestamp()) / 86400.0 + 25569";

QString codeOf(const QString& table)
{
    const QString t = table.toUpper();
    if (t == QLatin1String("ADRESAR"))
        return QStringLiteral("01");
    if (t == QLatin1String("ZASOBY"))
        return QStringLiteral("02");
    if (t == QLatin1String("SKUPINY"))
        return QStringLiteral("03");
    return QString();
}

double* rememberedOf(const QString& table)
{
    const QString code = codeOf(table);
    if (code == QLatin1String("01"))
        return &g_stamps.address;
    if (code == QLatin1String("02"))
        return &g_stamps.item;
    if (code == QLatin1String("03"))
        return &g_stamps.group;
    return nullptr;
}

// The table's name as the stamp table and the notifications carry it.
QString stampedNameOf(const QString& table)
{
    const QString code = codeOf(table);
    if (code == QLatin1String("01"))
        return QStringLiteral("Adresar");
    if (code == QLatin1String("02"))
        return QStringLiteral("Zasoby");
    if (code == QLatin1String("03"))
        return QStringLiteral("Skupiny");
    return QString();
}

// The firm connection when it is open on a server.
Connection* stampServer()
{
    Connection& agenda = db().agenda;
    return agenda.isServer() ? &agenda : nullptr;
}

double utcNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 25569.0;
}

// Moves the notifications that arrived into g_notified. A session that was not
// listening yet makes the stamp table when it is missing, and every stamp counts
// as notified, since changes before it went unannounced.
void takeNotifications(Connection& server)
{
    QStringList tables;
    if (!server.takeNotifications(kChannel, tables)) {
        try {
            if (!server.inTransaction())
                server.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ZmenyTabulek (Tabulka "
                                              "TEXT(20) PRIMARY KEY, Znacka DATETIME)"));
        } catch (const DbError&) {
            // Made by another workstation at the same moment.
        }
        tables = QStringList{QStringLiteral("Adresar"), QStringLiteral("Zasoby"),
                             QStringLiteral("Skupiny")};
    }
    for (const QString& table : tables)
        g_notified.insert(stampedNameOf(table));
}

// The stamp in the table; a missing one is made with the server's time. An
// unreadable one yields the current time.
double readServerStamp(Connection& server, const QString& name)
{
    try {
        const QVariant value = server.scalar(
            QStringLiteral("WITH neu AS (INSERT INTO ZmenyTabulek (Tabulka, Znacka) VALUES "
                           "(:Tabulka, %1) ON CONFLICT (Tabulka) DO NOTHING RETURNING Znacka) "
                           "SELECT Znacka FROM neu UNION ALL SELECT Znacka FROM ZmenyTabulek "
                           "WHERE Tabulka = :Tabulka")
                .arg(QLatin1String(kServerNow)),
            {{QStringLiteral("Tabulka"), name}});
        if (value.isValid())
            return value.toDouble();
    } catch (const DbError&) {
    }
    return utcNow();
}

bool writeStampFile(const QString& path, double value)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const quint64 le = qToLittleEndian(bits);
    return f.write(reinterpret_cast<const char*>(&le), 8) == 8;
}

} // namespace

RememberedStamps& rememberedStamps()
{
    return g_stamps;
}

QString changeStampPath(const QString& table)
{
    const QString code = codeOf(table);
    if (code.isEmpty())
        return QString();
    return app().lockFolder + code + app().currentFirm + QStringLiteral(".tsf");
}

void WriteChangeStamp(const QString& table)
{
    if (app().stampsSuspended)
        return;
    if (Connection* server = stampServer()) {
        const QString name = stampedNameOf(table);
        if (name.isEmpty())
            return;
        // The stamp and its notification in one statement; inside a transaction the
        // server sends the notification when it commits.
        try {
            takeNotifications(*server);
            const QVariant value = server->scalar(
                QStringLiteral("WITH neu AS (INSERT INTO ZmenyTabulek (Tabulka, Znacka) VALUES "
                               "(:Tabulka, %1) ON CONFLICT (Tabulka) DO UPDATE SET Znacka = "
                               "EXCLUDED.Znacka RETURNING Znacka) SELECT Znacka, "
                               "pg_notify(:Kanal, :Zprava) FROM neu")
                    .arg(QLatin1String(kServerNow)),
                {{QStringLiteral("Tabulka"), name},
                 {QStringLiteral("Kanal"), kChannel},
                 {QStringLiteral("Zprava"), name}});
            *rememberedOf(table) = value.toDouble();
        } catch (const DbError&) {
            // A stamp that cannot be written is ignored, as a file's is.
        }
        return;
    }
    const QString path = changeStampPath(table);
    if (path.isEmpty())
        return;
    const double now = oleNow();
    writeStampFile(path, now);
    *rememberedOf(table) = now;
}

double ReadChangeStamp(const QString& table)
{
    if (Connection* server = stampServer()) {
        const QString name = stampedNameOf(table);
        if (name.isEmpty())
            return utcNow();
        try {
            takeNotifications(*server);
        } catch (const DbError&) {
        }
        g_notified.remove(name); // what they announced is in the value read now
        return readServerStamp(*server, name);
    }
    const QString path = changeStampPath(table);
    const double now = oleNow();
    if (path.isEmpty())
        return now;
    QFile f(path);
    if (!f.exists()) {
        writeStampFile(path, now);
        return now;
    }
    if (!f.open(QIODevice::ReadOnly))
        return now;
    const QByteArray bytes = f.read(8);
    if (bytes.size() != 8)
        return now;
    quint64 le;
    std::memcpy(&le, bytes.constData(), 8);
    const quint64 bits = qFromLittleEndian(le);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void ResetChangeStamps()
{
    if (Connection* server = stampServer()) {
        try {
            server->execute(QStringLiteral("DELETE FROM ZmenyTabulek"));
        } catch (const DbError&) {
            // No stamp table yet.
        }
        return;
    }
    for (const char* table : {"ADRESAR", "ZASOBY", "SKUPINY"})
        QFile::remove(changeStampPath(QString::fromLatin1(table)));
}

bool stampIsNewer(const QString& table)
{
    double* remembered = rememberedOf(table);
    if (!remembered)
        return false;
    if (Connection* server = stampServer()) {
        // Without a notification nothing changed: no round trip to the server.
        const QString name = stampedNameOf(table);
        try {
            takeNotifications(*server);
        } catch (const DbError&) {
            return false;
        }
        if (!g_notified.remove(name))
            return false;
        const double stamp = readServerStamp(*server, name);
        if (stamp == *remembered) // this workstation's own write
            return false;
        *remembered = stamp;
        return true;
    }
    const double onDisk = ReadChangeStamp(table);
    if (onDisk > *remembered) {
        *remembered = onDisk;
        return true;
    }
    return false;
}

StampsSuspension::StampsSuspension(QStringList tables) : m_tables(std::move(tables))
{
    for (const QString& table : m_tables)
        WriteChangeStamp(table);
    app().stampsSuspended = true;
}

StampsSuspension::~StampsSuspension()
{
    app().stampsSuspended = false;
    for (const QString& table : m_tables)
        WriteChangeStamp(table);
}
