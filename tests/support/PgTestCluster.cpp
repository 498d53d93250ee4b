/*
 * Creates and controls throwaway PostgreSQL servers by running PostgreSQL's own command-line
 * programs. A new cluster passes through start(), which makes the data folder and the access
 * rules, and then startServer(), which picks a port, appends settings and starts the server; run()
 * executes these programs and gathers their failures in m_error. The factories begin with the
 * Attached constructor, which starts nothing, and then set the flags that decide who may stop the
 * server. A run's cluster reaches other test programs through a small description file, written by
 * startRunCluster() and read by attach().
 */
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

// The superuser that initdb makes. The rules start() writes to pg_hba.conf spell the same name
// out, so both must change together.
const QString kUser = QStringLiteral("tarvel");

// The folder from the environment is taken unchecked. On the PATH only pg_ctl is looked for; the
// other programs are then run from its folder.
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

// Port 0 lets the system choose. The probe closes on return, so the port is free again but not
// reserved. Returns 0 when listening fails.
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
    // Backslashes go first; otherwise the ones added before quotes would be doubled too. The value
    // a'b\c becomes 'a\'b\\c'.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

PgTestCluster::PgTestCluster() : m_dir(std::make_unique<QTemporaryDir>())
{
    m_folder = m_dir->path();
    m_running = start();
}

// Leaves m_dir null, so destroying such an object neither stops a server nor removes a folder.
// Factories that start a server of their own clear m_attached afterwards.
PgTestCluster::PgTestCluster(Attached) : m_attached(true) {}

PgTestCluster::~PgTestCluster()
{
    // m_dir is destroyed after this body, so the server is stopped before its folder is removed.
    if (!m_attached && !m_keep)
        stop();
}

quint16 PgTestCluster::closedPort()
{
    return freePort();
}

PgTestCluster& PgTestCluster::own()
{
    static PgTestCluster cluster;
    return cluster;
}

PgTestCluster& PgTestCluster::shared()
{
    // Decided once, at the first call: a null result is remembered too, and own() then serves the
    // later calls. The environment variable overrides the compiled-in file.
    static const std::unique_ptr<PgTestCluster> run = [] {
        QString file = qEnvironmentVariable("TARVEL_TEST_PG_CLUSTER");
#ifdef TARVEL_TEST_CLUSTER_FILE
        if (file.isEmpty())
            file = QStringLiteral(TARVEL_TEST_CLUSTER_FILE);
#endif
        return attach(file);
    }();
    return run ? *run : own();
}

std::unique_ptr<PgTestCluster> PgTestCluster::startRunCluster(const QString& descriptionFile,
                                                              qint64 watchedPid, QString& error)
{
    std::unique_ptr<PgTestCluster> cluster(new PgTestCluster(Attached{}));
    // Not attached, so that stop() works on the failure path below; kept, so that the destructor
    // leaves the server running and startServer() ties no watchdog to this program.
    cluster->m_attached = false;
    cluster->m_keep = true;
    // Under the system's temporary folder (not the build folder), which the
    // server's account can reach when the tests run as root.
    cluster->m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                     QLatin1String("/tarvel-test-run-XXXXXX"));
    cluster->m_dir->setAutoRemove(false);
    cluster->m_folder = cluster->m_dir->path();
    cluster->m_running = cluster->start();
    if (!cluster->m_running) {
        error = cluster->m_error;
        QDir(cluster->m_folder).removeRecursively();
        return nullptr;
    }
    // Started before the description file is written, so a cluster that other programs can find
    // already has its watchdog.
    cluster->startWatchdog(watchedPid);
    QFile file(descriptionFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = QStringLiteral("cannot write ") + descriptionFile;
        cluster->stop();
        QDir(cluster->m_folder).removeRecursively();
        return nullptr;
    }
    // The two lines attach() reads, port and then folder, for example
    // "40123\n/tmp/tarvel-test-run-AbCdEf\n".
    file.write(QStringLiteral("%1\n%2\n").arg(cluster->m_port).arg(cluster->m_folder).toUtf8());
    return cluster;
}

std::unique_ptr<PgTestCluster> PgTestCluster::attach(const QString& descriptionFile)
{
    if (descriptionFile.isEmpty())
        return nullptr;
    QFile file(descriptionFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return nullptr;
    std::unique_ptr<PgTestCluster> cluster(new PgTestCluster(Attached{}));
    // toUShort() gives 0 for text that is no port number, and the check below turns that into
    // null.
    cluster->m_port = lines.at(0).toUShort();
    cluster->m_folder = lines.at(1);
    cluster->m_binDir = findBinDir();
    // The server listens when its socket is there.
    if (cluster->m_port == 0 ||
        !QFileInfo::exists(cluster->m_folder +
                           QStringLiteral("/.s.PGSQL.%1").arg(cluster->m_port)) ||
        !cluster->findServerAccount())
        return nullptr;
    cluster->m_running = true;
    return cluster;
}

bool PgTestCluster::stopRunCluster(const QString& descriptionFile, QString& error)
{
    std::unique_ptr<PgTestCluster> cluster = attach(descriptionFile);
    QFile::remove(descriptionFile);
    if (!cluster)
        return true; // none runs (it never started, or its runner ended): nothing to stop
    // stop() ignores attached clusters, so the flag is cleared first. m_dir is null here, which is
    // why the folder is removed by hand.
    cluster->m_attached = false;
    cluster->stop();
    const bool removed = QDir(cluster->m_folder).removeRecursively();
    if (!removed)
        error = cluster->m_error + QStringLiteral("cannot remove ") + cluster->m_folder;
    return removed && cluster->m_error.isEmpty();
}

QString PgTestCluster::connectionString(const QString& database) const
{
    // One arg() call fills all places in a single pass, so a "%3" inside the folder or database
    // name stays as it is. A folder as host makes libpq use the unix socket in it.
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

void PgTestCluster::startWatchdog(qint64 watchedPid)
{
    // A test program that dies without its destructors (a crash, the kill of a
    // timeout) leaves no server and no folder behind: a small shell process
    // waits for it to end, then stops the server and removes the folder. The
    // values are its positional arguments, never part of the script. It lets go
    // of the program's output at once, so that nobody reading it waits for it.
    const QString script = QStringLiteral("exec </dev/null >/dev/null 2>&1; while kill -0 \"$1\"; "
                                          "do sleep 1; done; folder=\"$2\"; shift 2; "
                                          "\"$@\" >/dev/null 2>&1; rm -rf -- \"$folder\"");
    // The argument after the script becomes its $0; $1 is the watched process and $2 the folder.
    // After "shift 2", "$@" is the complete pg_ctl command, with its setpriv prefix if there is
    // one. "kill -0" sends no signal and only tests whether the process exists.
    QStringList args{QStringLiteral("-c"), script, QStringLiteral("tarvel-pg-watchdog"),
                     QString::number(watchedPid), m_folder};
    args +=
        commandLine(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), m_folder + QLatin1String("/data"), QStringLiteral("-m"),
                     QStringLiteral("immediate"), QStringLiteral("stop")});
    QProcess::startDetached(QStringLiteral("sh"), args);
}

// True only for a normal exit with code 0. Failures are appended to m_error, not put in its place,
// so the messages of several attempts can be read together.
bool PgTestCluster::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setWorkingDirectory(m_folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    const QStringList command = commandLine(program, arguments);
    process.start(command.first(), command.mid(1));
    // Also false when the program could not be started at all; errorString() then tells why.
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

bool PgTestCluster::findServerAccount()
{
    if (::geteuid() != 0)
        return true;
    // getpwnam() may return static storage that a later call overwrites, so the ids are copied
    // into the members below.
    const passwd* account = ::getpwnam("postgres");
    if (!account)
        account = ::getpwnam("nobody");
    if (!account) {
        m_error = QStringLiteral("no ordinary account to run the server as");
        return false;
    }
    m_uid = int(account->pw_uid);
    m_gid = int(account->pw_gid);
    return true;
}

// The order matters: the account must be known before the folder is handed to it, initdb then
// creates the data folder under that account, and pg_hba.conf can only be replaced once initdb has
// run. Setting m_running is left to the caller.
bool PgTestCluster::start()
{
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
        return false;
    }
    m_binDir = findBinDir();
    if (m_binDir.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL's programs (initdb, pg_ctl) are not installed");
        return false;
    }
    if (!findServerAccount())
        return false;
    // A temporary folder is private to the user who made it, so without the change of owner initdb
    // could not create the data folder inside.
    if (m_uid >= 0) {
        const QByteArray folder = QFile::encodeName(m_folder);
        if (::chown(folder.constData(), uid_t(m_uid), gid_t(m_gid)) != 0) {
            m_error = QStringLiteral("cannot hand the cluster folder to the server's account");
            return false;
        }
    }
    const QString data = m_folder + QLatin1String("/data");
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
    // PostgreSQL uses the first line that matches, so the lines for tarvel must stay above those
    // for all users. "all" as a database does not cover replication, hence the separate line,
    // which pg_basebackup needs in standbyOf().
    hba.write("local all tarvel trust\n"
              "local replication tarvel trust\n"
              "host all tarvel 127.0.0.1/32 trust\n"
              "local all all scram-sha-256\n"
              "host all all 127.0.0.1/32 scram-sha-256\n");
    hba.close();

    return startServer();
}

bool PgTestCluster::addUser(const QString& name, const QString& password)
{
    QString literal = password;
    // CREATE ROLE and ALTER ROLE take no bound parameters, so the password becomes part of the
    // statement with its quotes doubled: o'k is sent as 'o''k'.
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    try {
        Connection admin;
        admin.openServer(connectionString());
        // The run's cluster may know the user from another test program.
        const bool known = admin
                               .scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE "
                                                      "rolname = :N"),
                                       {{QStringLiteral("N"), name}})
                               .toInt() > 0;
        admin.execute(QStringLiteral("%1 ROLE %2 LOGIN CREATEDB PASSWORD '%3'")
                          .arg(known ? QStringLiteral("ALTER") : QStringLiteral("CREATE"),
                               quoteIdentifier(name), literal));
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
    if (m_attached) {
        m_error = QStringLiteral("the run's cluster is not restarted by a test");
        return false;
    }
    m_error.clear();
    // On its old port, as a real server comes back, so that connections that
    // remember how they were opened find it again.
    m_running = startServer(m_port);
    return m_running;
}

std::unique_ptr<PgTestCluster> PgTestCluster::standbyOf(PgTestCluster& primary, QString& error)
{
    std::unique_ptr<PgTestCluster> standby(new PgTestCluster(Attached{}));
    standby->m_attached = false;
    standby->m_dir = std::make_unique<QTemporaryDir>();
    standby->m_folder = standby->m_dir->path();
    standby->m_binDir = primary.m_binDir;
    if (!primary.isRunning() || primary.m_attached || !standby->m_dir->isValid() ||
        !standby->findServerAccount()) {
        error = QStringLiteral("no primary of this program's own, or no folder for the standby");
        return nullptr;
    }
    if (standby->m_uid >= 0 && ::chown(QFile::encodeName(standby->m_folder).constData(),
                                       uid_t(standby->m_uid), gid_t(standby->m_gid)) != 0) {
        error = QStringLiteral("cannot hand the standby's folder to the server's account");
        return nullptr;
    }
    // The copy includes the primary's postgresql.conf; the port and socket folder that
    // startServer() appends come later in it and win. -R writes the standby's settings, and -h
    // with a folder connects over the primary's socket.
    if (!standby->run(QStringLiteral("pg_basebackup"),
                      {QStringLiteral("-D"), standby->m_folder + QLatin1String("/data"),
                       QStringLiteral("-R"), QStringLiteral("-X"), QStringLiteral("stream"),
                       QStringLiteral("-c"), QStringLiteral("fast"), QStringLiteral("-h"),
                       primary.m_folder, QStringLiteral("-p"), QString::number(primary.m_port),
                       QStringLiteral("-U"), kUser},
                      120000) ||
        !standby->startServer(primary.m_port, false)) {
        error = standby->m_error;
        return nullptr;
    }
    standby->m_running = true;
    return standby;
}

bool PgTestCluster::promote()
{
    // pg_ctl gives up after 60 seconds, before the 90 seconds of run() are over, so its own
    // message ends up in m_error.
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), m_folder + QLatin1String("/data"), QStringLiteral("-w"),
                QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("promote")},
               90000);
}

// False also when the server cannot be asked; the reason is then in m_error.
bool PgTestCluster::inRecovery()
{
    try {
        Connection admin;
        admin.openServer(connectionString());
        return admin.scalar(QStringLiteral("SELECT pg_is_in_recovery()")).toBool();
    } catch (const DbError& e) {
        m_error = e.message();
        return false;
    }
}

// Without TCP there is a single attempt, because a standby on another port could not be reached
// with the primary's. The same number does not clash, as each socket lies in its own cluster's
// folder.
bool PgTestCluster::startServer(quint16 port, bool tcp)
{
    const QString data = m_folder + QLatin1String("/data");
    // A port that is free now may be taken before the server binds it (tests run
    // in parallel): a failed start tries another one.
    for (int attempt = 0; attempt < (tcp ? 3 : 1); ++attempt) {
        // After restart() on port 40123, the first attempt uses 40123 and the two that may follow
        // take free ports.
        m_port = attempt == 0 && port != 0 ? port : freePort();
        if (m_port == 0) {
            m_error += QStringLiteral("no free port\n");
            return false;
        }
        // In the text below arg() fills the lowest number first: the port goes to %1, the folder
        // to %2 and the address to %3, although %3 stands earlier. An empty address makes the
        // server listen on its socket only.
        QFile conf(data + QLatin1String("/postgresql.conf"));
        if (!conf.open(QIODevice::Append | QIODevice::Text)) {
            m_error += QStringLiteral("cannot write postgresql.conf\n");
            return false;
        }
        // A later line wins, so each attempt appends its own port. Durability is
        // of no use to a throwaway cluster.
        conf.write(QStringLiteral("\nport = %1\n"
                                  "listen_addresses = '%3'\n"
                                  "unix_socket_directories = '%2'\n"
                                  "max_connections = 100\n"
                                  "shared_buffers = 16MB\n"
                                  "fsync = off\n"
                                  "synchronous_commit = off\n"
                                  "full_page_writes = off\n")
                       .arg(m_port)
                       .arg(m_folder)
                       .arg(tcp ? QStringLiteral("127.0.0.1") : QString())
                       .toUtf8());
        conf.close();
        if (run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data, QStringLiteral("-l"),
                 m_folder + QLatin1String("/server.log"), QStringLiteral("-w"),
                 QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                90000)) {
            m_error.clear();
            // One watchdog serves later restarts too, since its pg_ctl finds the server through
            // the data folder. A kept cluster gets its own from startRunCluster().
            if (!m_watched && !m_keep) {
                startWatchdog(QCoreApplication::applicationPid());
                m_watched = true;
            }
            return true;
        }
        QFile log(m_folder + QLatin1String("/server.log"));
        if (log.open(QIODevice::ReadOnly))
            m_error += QString::fromLocal8Bit(log.readAll());
    }
    return false;
}

void PgTestCluster::stop()
{
    if (!m_running || m_attached)
        return;
    // Cleared before pg_ctl runs, so a second call, the destructor's included, does nothing even
    // when this one fails.
    m_running = false;
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("-D"), m_folder + QLatin1String("/data"), QStringLiteral("-m"),
         QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
        60000);
}

bool PgTestCluster::makeDurable()
{
    try {
        Connection admin;
        admin.openServer(connectionString());
        // ALTER SYSTEM writes to postgresql.auto.conf, which is read after postgresql.conf, so
        // these values still win when restart() appends its "off" lines again. A reload is enough
        // for all three.
        for (const char* setting : {"fsync", "full_page_writes", "synchronous_commit"})
            admin.execute(QStringLiteral("ALTER SYSTEM SET %1 = on").arg(QLatin1String(setting)));
        admin.scalar(QStringLiteral("SELECT pg_reload_conf()"));
        return true;
    } catch (const DbError& e) {
        m_error = e.message();
        return false;
    }
}
