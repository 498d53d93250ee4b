#include "tests/support/PgTestCluster.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/ServerLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("tarvel");

QString findBinDir()
{
    const QString fromEnv = qEnvironmentVariable("TARVEL_PG_BINDIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString debian = QStringLiteral("/usr/lib/postgresql/15/bin");
    if (QFileInfo(debian + QLatin1String("/pg_ctl")).isExecutable())
        return debian;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
}

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A value of a libpq connection string, quoted.
QString quotedConnValue(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

PgTestCluster::PgTestCluster()
{
    m_running = start();
}

PgTestCluster::~PgTestCluster()
{
    stop();
}

quint16 PgTestCluster::closedPort()
{
    return freePort();
}

PgTestCluster& PgTestCluster::shared()
{
    static PgTestCluster cluster;
    return cluster;
}

QString PgTestCluster::connectionString(const QString& database) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=10")
        .arg(quotedConnValue(socketFolder()), QString::number(m_port), quotedConnValue(database),
             kUser);
}

QStringList PgTestCluster::commandLine(const QString& program, const QStringList& arguments) const
{
    const QString path = m_binDir + QLatin1Char('/') + program;
    if (m_uid < 0)
        return QStringList{path} + arguments;
    // setpriv changes the account without a login shell; the argument list goes
    // to the program unchanged.
    return QStringList{QStringLiteral("setpriv"),
                       QStringLiteral("--reuid=%1").arg(m_uid),
                       QStringLiteral("--regid=%1").arg(m_gid),
                       QStringLiteral("--clear-groups"),
                       QStringLiteral("--"),
                       path} +
           arguments;
}

void PgTestCluster::startWatchdog()
{
    // A test program that dies without its destructors (a crash, the kill of a
    // timeout) leaves no server and no folder behind: a small shell process
    // waits for it to end, then stops the server and removes the folder. The
    // values are its positional arguments, never part of the script. It lets go
    // of the program's output at once, so that nobody reading it waits for it.
    const QString script = QStringLiteral("exec </dev/null >/dev/null 2>&1; while kill -0 \"$1\"; "
                                          "do sleep 1; done; folder=\"$2\"; shift 2; "
                                          "\"$@\" >/dev/null 2>&1; rm -rf -- \"$folder\"");
    QStringList args{QStringLiteral("-c"), script, QStringLiteral("tarvel-pg-watchdog"),
                     QString::number(QCoreApplication::applicationPid()), m_dir.path()};
    args +=
        commandLine(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                     QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    QProcess::startDetached(QStringLiteral("sh"), args);
}

bool PgTestCluster::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    const QStringList command = commandLine(program, arguments);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        m_error += QStringLiteral("%1 did not finish: %2\n").arg(program, process.errorString());
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error += QStringLiteral("%1 failed (%2):\n%3\n")
                       .arg(program, QString::number(process.exitCode()),
                            QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool PgTestCluster::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    m_binDir = findBinDir();
    if (m_binDir.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL's programs (initdb, pg_ctl) are not installed");
        return false;
    }
    if (::geteuid() == 0) {
        const passwd* account = ::getpwnam("postgres");
        if (!account)
            account = ::getpwnam("nobody");
        if (!account) {
            m_error = QStringLiteral("no ordinary account to run the server as");
            return false;
        }
        m_uid = int(account->pw_uid);
        m_gid = int(account->pw_gid);
        const QByteArray folder = QFile::encodeName(m_dir.path());
        if (::chown(folder.constData(), uid_t(m_uid), gid_t(m_gid)) != 0) {
            m_error = QStringLiteral("cannot hand the cluster folder to the server's account");
            return false;
        }
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), kUser, QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             120000))
        return false;
    // The tests' own user without a password, everybody else with one.
    QFile hba(data + QLatin1String("/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        m_error = QStringLiteral("cannot write pg_hba.conf");
        return false;
    }
    hba.write("local all tarvel trust\n"
              "host all tarvel 127.0.0.1/32 trust\n"
              "local all all scram-sha-256\n"
              "host all all 127.0.0.1/32 scram-sha-256\n");
    hba.close();

    return startServer();
}

bool PgTestCluster::addUser(const QString& name, const QString& password)
{
    QString literal = password;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    try {
        Connection admin;
        admin.openServer(connectionString());
        admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB PASSWORD '%2'")
                          .arg(quoteIdentifier(name), literal));
    } catch (const DbError& e) {
        m_error = e.message();
        return false;
    }
    return true;
}

bool PgTestCluster::restart()
{
    if (m_running)
        return true;
    m_error.clear();
    // On its old port, as a real server comes back, so that connections that
    // remember how they were opened find it again.
    m_running = startServer(m_port);
    return m_running;
}

bool PgTestCluster::startServer(quint16 port)
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // A port that is free now may be taken before the server binds it (tests run
    // in parallel): a failed start tries another one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = attempt == 0 && port != 0 ? port : freePort();
        if (m_port == 0) {
            m_error += QStringLiteral("no free port\n");
            return false;
        }
        QFile conf(data + QLatin1String("/postgresql.conf"));
        if (!conf.open(QIODevice::Append | QIODevice::Text)) {
            m_error += QStringLiteral("cannot write postgresql.conf\n");
            return false;
        }
        // A later line wins, so each attempt appends its own port. Durability is
        // of no use to a throwaway cluster.
        conf.write(QStringLiteral("\nport = %1\n"
                                  "listen_addresses = '127.0.0.1'\n"
                                  "unix_socket_directories = '%2'\n"
                                  "max_connections = 60\n"
                                  "shared_buffers = 16MB\n"
                                  "fsync = off\n"
                                  "synchronous_commit = off\n"
                                  "full_page_writes = off\n")
                       .arg(m_port)
                       .arg(m_dir.path())
                       .toUtf8());
        conf.close();
        if (run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data, QStringLiteral("-l"),
                 m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                 QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                90000)) {
            m_error.clear();
            if (!m_watched) {
                startWatchdog();
                m_watched = true;
            }
            return true;
        }
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        if (log.open(QIODevice::ReadOnly))
            m_error += QString::fromLocal8Bit(log.readAll());
    }
    return false;
}

void PgTestCluster::stop()
{
    if (!m_running)
        return;
    m_running = false;
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
         QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
        60000);
}
