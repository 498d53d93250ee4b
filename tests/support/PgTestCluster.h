#pragma once

#include <QString>
#include <QTemporaryDir>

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
    QString socketFolder() const { return m_dir.path(); }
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

    // The one cluster of a test program, started on first use and stopped when
    // the program ends.
    static PgTestCluster& shared();

private:
    bool start();
    // On `port` first when it is not 0, else (and on a failed attempt) a free one.
    bool startServer(quint16 port = 0);
    bool run(const QString& program, const QStringList& arguments, int timeoutMs);
    // The program and its arguments as run: under the server's account when the
    // tests run as root.
    QStringList commandLine(const QString& program, const QStringList& arguments) const;
    void startWatchdog();

    QTemporaryDir m_dir;
    QString m_binDir;
    QString m_error;
    quint16 m_port = 0;
    bool m_running = false;
    bool m_watched = false;
    int m_uid = -1; // the account the server runs as, when the tests run as root
    int m_gid = -1;
};
