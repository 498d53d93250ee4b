/*
 * Runs a small mail server on a worker thread and keeps what it was sent for the test to inspect.
 * The constructor returns only once the listener has its port; the listener makes one Session for
 * each connection, and they all run in that thread's event loop. A session collects bytes in a
 * buffer, cuts them into command lines or message data and replies as the chosen security and
 * behaviour demand. Results reach the test's thread through Shared.
 */
#include "tests/support/SmtpTestServer.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

// Held jointly by the server object, the thread's function, the listener and each session, so it
// lives until the last of them lets go.
struct SmtpTestServer::Shared {
    Security security;
    Behaviour behaviour;
    QSslCertificate certificate;
    QSslKey key;
    // Guards `messages` and `transcript`. The fields above are set before the thread starts and
    // only read afterwards, so they need no lock.
    mutable QMutex mutex;
    QList<Received> messages;
    QByteArray transcript;
};

namespace {

class Session : public QObject {
public:
    Session(qintptr descriptor, std::shared_ptr<SmtpTestServer::Shared> shared)
        : m_shared(std::move(shared))
    {
        m_socket = new QSslSocket(this);
        m_socket->setSocketDescriptor(descriptor);
        connect(m_socket, &QSslSocket::readyRead, this, &Session::read);
        // Nobody keeps a pointer to the session, so the disconnect frees it, and the socket with
        // it as its child. Deletion is deferred because abort() in read() can emit this signal
        // while read() is still running.
        connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        send("220 localhost ESMTP tarvel-test");
    }

private:
    void send(const QByteArray& line) { m_socket->write(line + "\r\n"); }

    void read()
    {
        const QByteArray chunk = m_socket->readAll();
        {
            // Recorded before any parsing, so refused or unfinished input shows up too. After
            // STARTTLS this is the decrypted text.
            QMutexLocker lock(&m_shared->mutex);
            m_shared->transcript += chunk;
        }
        m_buffer += chunk;
        if (m_inData && m_shared->behaviour == SmtpTestServer::Behaviour::DropDuringData &&
            !m_buffer.isEmpty()) {
            m_socket->abort();
            return;
        }
        // A chunk may hold several lines or part of one: "NOOP\r\nQUI" runs NOOP and keeps "QUI"
        // for the next read. In data mode the loop goes on only once the closing dot line is in
        // the buffer; a buffer that starts with it is an empty message.
        while (!m_inData || m_buffer.contains("\r\n.\r\n") || m_buffer.startsWith(".\r\n")) {
            if (m_inData) {
                finishData();
                continue;
            }
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end < 0)
                return;
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            command(line);
            // QUIT closes the connection inside command(), so whatever follows it in the buffer is
            // not run.
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    void finishData()
    {
        // The message keeps its last line end. For "Hi\r\n.\r\n" the match is at 2, so `end` is 4,
        // the data is "Hi\r\n", and 4 + 3 = 7 bytes leave the buffer. An empty message has `end` 0
        // and drops 3.
        qsizetype end = m_buffer.startsWith(".\r\n") ? 0 : m_buffer.indexOf("\r\n.\r\n") + 2;
        QByteArray data = m_buffer.left(end);
        m_buffer.remove(0, end + 3);
        m_inData = false;
        // The sender doubles a dot that begins a line, so "..x" turns back into ".x". The first
        // line has no line end before it and is handled separately below.
        data.replace("\r\n..", "\r\n.");
        if (data.startsWith(".."))
            data.remove(0, 1);
        if (m_shared->behaviour == SmtpTestServer::Behaviour::RefuseMessage) {
            send("554 5.7.1 Message rejected as spam");
            return;
        }
        m_current.data = data;
        m_current.encrypted = m_socket->isEncrypted();
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->messages << m_current;
        }
        // The next message on this connection starts with no recipients. User and password stay,
        // since a login holds for the whole connection.
        m_current.rcptTo.clear();
        send("250 2.0.0 Ok: queued as TEST1");
    }

    void auth(const QByteArray& response)
    {
        // The decoded response is identity, user and password with zero bytes between them:
        // "\0user\0pass" gives "", "user" and "pass". With any other number of parts the stored
        // login stays as it was.
        const QList<QByteArray> parts = QByteArray::fromBase64(response).split('\0');
        if (parts.size() == 3) {
            m_current.user = QString::fromUtf8(parts[1]);
            m_current.password = QString::fromUtf8(parts[2]);
        }
        if (m_shared->behaviour == SmtpTestServer::Behaviour::RefuseLogin)
            send("535 5.7.8 Authentication credentials invalid");
        else
            send("235 2.7.0 Authentication successful");
    }

    void command(const QByteArray& line)
    {
        // The line after a 334 is the login response, not a command, so this test must come before
        // the command names are compared.
        if (m_awaitingAuth) {
            m_awaitingAuth = false;
            auth(line);
            return;
        }
        // Used for matching only; addresses and the login response are taken from `line`, because
        // their case matters.
        const QByteArray upper = line.toUpper();
        const bool tlsOffered = m_shared->security == SmtpTestServer::Security::StartTls;
        if (upper.startsWith("EHLO")) {
            send("250-localhost");
            // Where STARTTLS is offered, AUTH is announced only in the EHLO that follows
            // encryption.
            if (tlsOffered && !m_socket->isEncrypted())
                send("250-STARTTLS");
            else
                send("250-AUTH PLAIN");
            send("250 8BITMIME");
        } else if (upper.startsWith("HELO")) {
            send("250 localhost");
        } else if (upper == "STARTTLS" && tlsOffered && !m_socket->isEncrypted()) {
            // This reply must go out in plain text, and the certificate and key must be set,
            // before the handshake starts.
            send("220 2.0.0 Ready to start TLS");
            m_socket->setLocalCertificate(m_shared->certificate);
            m_socket->setPrivateKey(m_shared->key);
            m_socket->startServerEncryption();
        } else if (upper.startsWith("AUTH PLAIN")) {
            const QByteArray initial = line.mid(10).trimmed();
            if (initial.isEmpty() || initial == "=") {
                m_awaitingAuth = true;
                send("334 ");
            } else {
                auth(initial);
            }
        } else if (upper.startsWith("MAIL FROM:")) {
            m_current.mailFrom = QString::fromUtf8(line.mid(10).trimmed());
            send("250 2.1.0 Ok");
        } else if (upper.startsWith("RCPT TO:")) {
            if (m_shared->behaviour == SmtpTestServer::Behaviour::RefuseRecipient) {
                send("554 5.7.1 " + line.mid(8).trimmed() +
                     ": Recipient address rejected: Access denied");
                return;
            }
            m_current.rcptTo << QString::fromUtf8(line.mid(8).trimmed());
            send("250 2.1.5 Ok");
        } else if (upper == "DATA") {
            // From here read() treats the buffer as message bytes, including any that arrived
            // together with this command.
            m_inData = true;
            send("354 End data with <CR><LF>.<CR><LF>");
        } else if (upper == "QUIT") {
            send("221 2.0.0 Bye");
            m_socket->disconnectFromHost();
        } else if (upper == "RSET" || upper == "NOOP") {
            send("250 2.0.0 Ok");
        } else {
            send("502 5.5.2 Command not recognised");
        }
    }

    std::shared_ptr<SmtpTestServer::Shared> m_shared;
    QSslSocket* m_socket;
    QByteArray m_buffer;
    bool m_inData = false;
    bool m_awaitingAuth = false;
    SmtpTestServer::Received m_current;
};

class Listener : public QTcpServer {
public:
    explicit Listener(std::shared_ptr<SmtpTestServer::Shared> shared) : m_shared(std::move(shared))
    {
    }

protected:
    // Takes the raw descriptor so that the session can wrap it in a QSslSocket; the base class
    // would make a plain QTcpSocket.
    void incomingConnection(qintptr descriptor) override { new Session(descriptor, m_shared); }

private:
    std::shared_ptr<SmtpTestServer::Shared> m_shared;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

SmtpTestServer::SmtpTestServer(Security security, Behaviour behaviour, const QString& certFile,
                               const QString& keyFile)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->security = security;
    m_shared->behaviour = behaviour;
    if (security == Security::StartTls) {
        m_shared->certificate = QSslCertificate(readAll(certFile), QSsl::Pem);
        // The key type must match the elliptic curve key that makeCertificate() asks for.
        m_shared->key = QSslKey(readAll(keyFile), QSsl::Ec, QSsl::Pem);
    }
    QSemaphore ready;
    quint16 port = 0;
    std::shared_ptr<Shared> shared = m_shared;
    // `ready` and `port` are captured by reference to the constructor's locals, which is valid
    // because the constructor waits below until both have been used. The listener is created
    // inside the thread so that its events are handled there.
    m_thread = QThread::create([shared, &ready, &port] {
        Listener listener(shared);
        listener.listen(QHostAddress::LocalHost, 0);
        port = listener.serverPort();
        ready.release();
        QEventLoop loop; // ended by QThread::quit()
        loop.exec();
    });
    m_thread->start();
    ready.acquire();
    m_port = port;
}

SmtpTestServer::~SmtpTestServer()
{
    m_thread->quit();
    // The thread must have ended before its object is deleted. The listener is destroyed on the
    // way out, in its own thread.
    m_thread->wait();
    delete m_thread;
}

QList<SmtpTestServer::Received> SmtpTestServer::messages() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->messages;
}

QByteArray SmtpTestServer::transcript() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->transcript;
}

bool SmtpTestServer::makeCertificate(const QString& folder, QString* certFile, QString* keyFile)
{
    *certFile = folder + QStringLiteral("smtp-cert.pem");
    *keyFile = folder + QStringLiteral("smtp-key.pem");
    QProcess openssl;
    // -nodes leaves the key without a passphrase, as the constructor reads it without one.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), *keyFile, QStringLiteral("-out"), *certFile,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0 && QFile::exists(*certFile);
}

quint16 SmtpTestServer::closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port, and closing the probe leaves that number without a
    // listener.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
