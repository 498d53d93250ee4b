#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;

// A small SMTP server of the tests' own on 127.0.0.1, in a thread of its own (the
// code under test blocks while it sends). It speaks plain SMTP or offers STARTTLS
// with a certificate made for the test, accepts AUTH PLAIN, and can refuse the
// login, refuse the recipient, refuse the message or drop the connection in the
// middle of the data.
class SmtpTestServer {
public:
    enum class Security { Plain, StartTls };
    enum class Behaviour { Accept, RefuseLogin, RefuseRecipient, RefuseMessage, DropDuringData };

    struct Received {
        QString mailFrom;
        QStringList rcptTo;
        QByteArray data; // the message as sent, dot-unstuffed, without the final "."
        QString user;
        QString password;
        bool encrypted = false;
    };

    // StartTls needs `certFile` and `keyFile` (makeCertificate).
    explicit SmtpTestServer(Security security, Behaviour behaviour = Behaviour::Accept,
                            const QString& certFile = QString(),
                            const QString& keyFile = QString());
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    quint16 port() const { return m_port; }
    QList<Received> messages() const;
    // Every line the server received (commands and the message), for checks that
    // something never reached it.
    QByteArray transcript() const;

    // A throwaway certificate for 127.0.0.1 and localhost (openssl); false when
    // openssl is missing.
    static bool makeCertificate(const QString& folder, QString* certFile, QString* keyFile);
    // A port on 127.0.0.1 that nobody listens on.
    static quint16 closedPort();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
    quint16 m_port = 0;
};
