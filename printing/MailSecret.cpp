/*
 * Encrypts and decrypts a short text through libsodium with one key per user, kept in a file. Both
 * directions fetch the key through userKey, which reads it from disk again on each call. Only seal
 * lets it create the key; unseal passes false, because a newly made key could not open an older
 * text. Failures are returned, not reported: seal gives an empty string and unseal gives nullopt,
 * and the caller decides what to show.
 */
#include "printing/MailSecret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("sb1:");

// The user's key, made on first use; empty when it cannot be read or made.
QByteArray userKey(bool create)
{
    if (sodium_init() < 0)
        return {};
    const QString path = MailSecret::keyFile();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // One byte more than the key length is requested, so an overlong file yields 33 bytes
        // instead of 32 and is rejected just like a short one. A file of the wrong size is not
        // replaced.
        const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
        return key.size() == crypto_secretbox_KEYBYTES ? key : QByteArray();
    }
    if (!create || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return {};
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // Readable by the user only from its first byte on; never over an existing file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // Also reached when a key file exists but could not be opened above: O_EXCL makes this open
    // fail, so the existing key stays.
    if (fd < 0)
        return {};
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    // close comes first in the condition so that the descriptor is released after a short write
    // too. A partial file must go, since later calls would open it, reject its size and never
    // reach the creation of a key.
    if (::close(fd) != 0 || !written) {
        QFile::remove(path);
        return {};
    }
    return key;
}

} // namespace

namespace MailSecret {

QString keyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvel/mail.key");
}

QString seal(const QString& secret)
{
    if (secret.isEmpty())
        return QString();
    const QByteArray key = userKey(true);
    if (key.isEmpty())
        return QString();
    const QByteArray plain = secret.toUtf8();
    // Layout: nonce, then tag and encrypted text. An 8-letter ASCII password takes 24 + 16 + 8 =
    // 48 bytes, or 64 base64 characters after the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // One key serves many texts, so each needs its own nonce. Sealing the same password twice
    // therefore gives different results, and sealed texts cannot be compared for equality.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

std::optional<QString> unseal(const QString& sealed)
{
    if (sealed.isEmpty())
        return QString();
    if (!sealed.startsWith(kPrefix))
        return std::nullopt;
    const QByteArray box = QByteArray::fromBase64(sealed.mid(kPrefix.size()).toLatin1());
    // Below 24 + 16 = 40 bytes the size computed for the plain text would be negative.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray key = userKey(false);
    if (key.isEmpty())
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype sealedSize = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(sealedSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, quint64(sealedSize), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace MailSecret
