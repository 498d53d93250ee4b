/*
 * Runs a small HTTP or HTTPS server inside the test program, on a thread of its own, and gives
 * prepared answers by request path. The constructor returns once the listener has its port.
 * Listener makes a Session for each connection; the session collects the request, records it and
 * sends the answer set for its path, or a 404. The test's thread and the server's thread meet in
 * Shared, whose mutex guards the answers and the recorded requests.
 */
#include "tests/support/RegistryTestServer.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

struct RegistryTestServer::Shared {
    // Certificate, key and tls are set before the server's thread starts and stay unchanged, so
    // sessions read them without the lock.
    QSslCertificate certificate;
    QSslKey key;
    bool tls = false;
    mutable QMutex mutex;
    QMap<QByteArray, Answer> answers;
    QList<Request> requests;
};

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

class Session : public QObject {
public:
    Session(qintptr descriptor, std::shared_ptr<RegistryTestServer::Shared> shared)
        : m_shared(std::move(shared))
    {
        m_socket = new QSslSocket(this);
        m_socket->setSocketDescriptor(descriptor);
        connect(m_socket, &QSslSocket::readyRead, this, &Session::read);
        // A session has no parent; it deletes itself when the connection ends, and its socket goes
        // with it.
        connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        if (m_shared->tls) {
            m_socket->setLocalCertificate(m_shared->certificate);
            m_socket->setPrivateKey(m_shared->key);
            m_socket->startServerEncryption();
        }
    }

private:
    // Runs for each piece of data that arrives and looks at the whole buffer again until headers
    // and body are complete. m_answered keeps later data from causing a second answer.
    void read()
    {
        m_buffer += m_socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0 || m_answered)
            return;
        RegistryTestServer::Request request;
        request.headers = m_buffer.left(end);
        const QList<QByteArray> first = request.headers.split('\n').value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (const QByteArray& line : request.headers.split('\n')) {
            // "content-length:" has 15 characters, hence mid(15). Without a readable number the
            // length is 0, and the request is complete after its headers.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 stands for "\r\n\r\n": headers of 100 bytes and a body of 20 need 124 in the
        // buffer.
        if (m_buffer.size() < end + 4 + length)
            return;
        request.body = m_buffer.mid(end + 4, length);
        m_answered = true;

        RegistryTestServer::Answer answer;
        {
            // The request is recorded before the answer is sent, so a test that has the reply also
            // finds it in requests().
            QMutexLocker lock(&m_shared->mutex);
            m_shared->requests << request;
            answer = m_shared->answers.value(
                request.path,
                {404, "{\"kod\":\"NENALEZENO\",\"popis\":\"Ekonomický subjekt nebyl nalezen.\"}"});
        }
        if (answer.never)
            return; // the connection stays open, nothing comes
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                          reason(answer.status) + "\r\nContent-Type: " + answer.contentType +
                          "\r\nConnection: close\r\n";
        // Without a length the client learns the end of the body from the closing of the
        // connection.
        if (answer.withLength)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        m_socket->write(head + "\r\n");
        m_socket->write(answer.body);
        m_socket->disconnectFromHost(); // after the written data went out
    }

    std::shared_ptr<RegistryTestServer::Shared> m_shared;
    QSslSocket* m_socket;
    QByteArray m_buffer;
    bool m_answered = false;
};

class Listener : public QTcpServer {
public:
    explicit Listener(std::shared_ptr<RegistryTestServer::Shared> shared)
        : m_shared(std::move(shared))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { new Session(descriptor, m_shared); }

private:
    std::shared_ptr<RegistryTestServer::Shared> m_shared;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A missing or empty file counts as a test failure, but the test goes on with empty content.
QByteArray testSourceFile(const QString& relativePath)
{
    const QByteArray content = readAll(QStringLiteral(TARVEL_SOURCE_DIR "/tests/") + relativePath);
    EXPECT_FALSE(content.isEmpty()) << relativePath.toStdString();
    return content;
}

RegistryTestServer::RegistryTestServer(const QString& certFile, const QString& keyFile)
    : m_shared(std::make_shared<Shared>())
{
    if (!certFile.isEmpty()) {
        m_shared->tls = m_tls = true;
        m_shared->certificate = QSslCertificate(readAll(certFile), QSsl::Pem);
        m_shared->key = QSslKey(readAll(keyFile), QSsl::Ec, QSsl::Pem);
    }
    QSemaphore ready;
    quint16 port = 0;
    std::shared_ptr<Shared> shared = m_shared;
    // The listener is made inside the new thread, so that thread's loop handles its connections.
    // The locals ready and port can be captured by reference because the constructor waits in
    // acquire() until the port is stored.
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

RegistryTestServer::~RegistryTestServer()
{
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

// Replaces an earlier answer for the same path. The path must equal the one in the request line:
// base() ends in /rest, so base() + "/x" is looked up as "/rest/x".
void RegistryTestServer::set(const QByteArray& path, const Answer& answer)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->answers.insert(path, answer);
}

void RegistryTestServer::setFile(const QByteArray& path, const QString& sourceFile, int status)
{
    Answer answer;
    answer.status = status;
    answer.body = testSourceFile(sourceFile);
    set(path, answer);
}

QString RegistryTestServer::base() const
{
    return (m_tls ? QStringLiteral("https") : QStringLiteral("http")) +
           QStringLiteral("://127.0.0.1:") + QString::number(m_port) + QStringLiteral("/rest");
}

QList<RegistryTestServer::Request> RegistryTestServer::requests() const
{
    // The caller gets a copy made under the lock, which requests arriving later do not change.
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}
