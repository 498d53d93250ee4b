#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throwaway PostgreSQL 15 server of the tests' own: a cluster made by initdb in
// a temporary folder and started by pg_ctl on a free port of 127.0.0.1, with its
// unix socket in that folder. The user "tarvel" (a superuser) logs in without a
// password; every other user with his password (scram-sha-256), so that a
// missing or wrong password can be tested (addUser).
// The server is stopped and the folder removed when the object goes.
//
// The server refuses to run as root, so when the tests run as root the cluster
// folder is given to an ordinary account ("postgres" when there is one, else
// "nobody") and initdb, pg_ctl and the server run under it (setpriv).
//
// Should the test program die without its destructors, a watchdog process
// stops the server and removes the folder when it notices.
//
// The programs are looked up in $TARVEL_PG_BINDIR, then in the folder
// PostgreSQL 15 installs them to, then on the PATH.
//
// One cluster serves a whole CTest run: the fixture test "server.cluster.start"
// (the program tarvel_test_cluster) starts it before the tests that need a server
// and writes where it listens to a file of the build folder (TARVEL_TEST_CLUSTER_FILE,
// or the file $TARVEL_TEST_PG_CLUSTER names); "server.cluster.stop" stops it after
// them. shared() attaches to it; a test program run when no run's cluster runs
// starts its own.
class PgTestCluster {
public:
    PgTestCluster();
    ~PgTestCluster();
    PgTestCluster(const PgTestCluster&) = delete;
    PgTestCluster& operator=(const PgTestCluster&) = delete;

    // Empty when the server runs; otherwise why it could not be started (the
    // programs' own output included).
    const QString& error() const { return m_error; }
    bool isRunning() const { return m_running; }

    quint16 port() const { return m_port; }
    // The folder holding the server's unix socket.
    QString socketFolder() const { return m_folder; }
    // A libpq connection string for `database` over the unix socket.
    QString connectionString(const QString& database = QStringLiteral("postgres")) const;

    // Adds a user who logs in with `password`, allowed to create databases; false
    // with error() when the server refuses.
    bool addUser(const QString& name, const QString& password);

    // Stops the server at once (as a crash would); the folder stays until the
    // object goes. Safe to call twice.
    void stop();
    // Starts a stopped server again on its data and its port (after stop());
    // false with error().
    bool restart();

    // A port of 127.0.0.1 that nobody listens on now.
    static quint16 closedPort();

    // The cluster of the test run when one runs (see above), else the test
    // program's own one (own()). Tests never stop it: each makes its own
    // databases on it (newServerDatabase).
    static PgTestCluster& shared();
    // The test program's own cluster, started on first use and stopped when the
    // program ends: for tests that stop and start their server.
    static PgTestCluster& own();

    // A streaming standby of `primary` (pg_basebackup -R) in a folder of its own,
    // started on the primary's port with its socket in its own folder and no TCP
    // port, so that "host=<primary folder>,<standby folder>" reaches either with
    // one port. Null with `error`. The primary must be one of this program's own.
    static std::unique_ptr<PgTestCluster> standbyOf(PgTestCluster& primary, QString& error);
    // Makes a standby the primary (pg_ctl promote); false with error().
    bool promote();
    // True while the server is in recovery (a standby not promoted).
    bool inRecovery();

    // For the run's cluster (tarvel_test_cluster). Starts a cluster that outlives
    // this program: it is stopped by stopRunCluster, or by its watchdog when the
    // process `watchedPid` (the test runner) ends. Writes where it listens to
    // `descriptionFile`. Null with `error` set when it cannot start.
    static std::unique_ptr<PgTestCluster> startRunCluster(const QString& descriptionFile,
                                                          qint64 watchedPid, QString& error);
    // Stops the cluster that `descriptionFile` describes, when it runs, and
    // removes its folder and the file. False with `error` when that fails.
    static bool stopRunCluster(const QString& descriptionFile, QString& error);
    // The cluster `descriptionFile` describes, when it runs; null otherwise.
    static std::unique_ptr<PgTestCluster> attach(const QString& descriptionFile);
    // True for a cluster that this object did not start (the run's one).
    bool isAttached() const { return m_attached; }

    // Turns the durability that a throwaway cluster goes without back on (fsync,
    // full pages, synchronous commits), as on a real server: benchmarks that
    // compare writes with a database file call it. False with error().
    bool makeDurable();

private:
    struct Attached {};
    explicit PgTestCluster(Attached);
    bool start();
    // On `port` first when it is not 0, else (and on a failed attempt) a free one.
    bool startServer(quint16 port = 0, bool tcp = true);
    bool run(const QString& program, const QStringList& arguments, int timeoutMs);
    // The program and its arguments as run: under the server's account when the
    // tests run as root.
    QStringList commandLine(const QString& program, const QStringList& arguments) const;
    void startWatchdog(qint64 watchedPid);
    // The account the server runs as when the tests run as root; false when none.
    bool findServerAccount();

    std::unique_ptr<QTemporaryDir> m_dir; // the folder of a cluster this object started
    QString m_folder;                     // the cluster's folder (data, log, socket)
    QString m_binDir;
    QString m_error;
    quint16 m_port = 0;
    bool m_running = false;
    bool m_watched = false;
    bool m_attached = false;
    bool m_keep = false; // left running when the object goes (the run's cluster)
    int m_uid = -1;      // the account the server runs as, when the tests run as root
    int m_gid = -1;
};
