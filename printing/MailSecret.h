#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Keeps a secret (the SMTP password) out of the databases' plain text: it is
// sealed with libsodium's secretbox under a key of this user, kept in a file that
// only the user can read (~/.config/Tarvel/mail.key, mode 0600, made on first
// use). A database copied elsewhere carries no usable password.
namespace MailSecret {

// The key file ($XDG_CONFIG_HOME/Tarvel/mail.key).
QString keyFile();
// "sb1:" + base64(nonce + sealed text); an empty secret gives an empty text.
// Empty as well when the key cannot be made or read.
QString seal(const QString& secret);
// The secret of a sealed text; empty text gives an empty secret; nullopt when the
// text was not sealed with this user's key or is damaged.
std::optional<QString> unseal(const QString& sealed);

} // namespace MailSecret
