#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <memory>

class QThread;

// An HTTP server of the tests' own on 127.0.0.1 that answers like the business
// registry (ARES), in a thread of its own (the code under test blocks while it
// asks). Each path answers what the test put there; any other path answers 404
// with the registry's error form. With a certificate it speaks HTTPS only.
class RegistryTestServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool withLength = true; // false: no Content-Length, the end of the connection ends it
        bool never = false;     // the request is read and never answered
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
        QByteArray headers;
    };

    // An HTTPS server when `certFile` and `keyFile` are given
    // (SmtpTestServer::makeCertificate makes them).
    explicit RegistryTestServer(const QString& certFile = QString(),
                                const QString& keyFile = QString());
    ~RegistryTestServer();
    RegistryTestServer(const RegistryTestServer&) = delete;
    RegistryTestServer& operator=(const RegistryTestServer&) = delete;

    // What `path` ("/rest/ekonomicke-subjekty/25348710") answers, for any method.
    void set(const QByteArray& path, const Answer& answer);
    // A JSON file of tests/<folder> as the answer of `path` with status 200.
    void setFile(const QByteArray& path, const QString& sourceFile, int status = 200);

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/rest" (https with a certificate).
    QString base() const;
    QList<Request> requests() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
    quint16 m_port = 0;
    bool m_tls = false;
};

// The content of a file below the source tree's tests/ folder.
QByteArray testSourceFile(const QString& relativePath);
