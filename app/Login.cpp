/*
 * Checks typed passwords against the Login table and sets the current user in the application
 * state. A stored password is either a libsodium hash or text in an older reversible form, and its
 * prefix decides which check PasswordMatches() uses. RunLogin() tries the typed password on the
 * rows in turn and takes the user from the first that matches.
 */
#include "app/Login.h"

#include "app/AppWindows.h"
#include "app/IniFile.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Ui.h"

#include <sodium.h>

namespace {

const QString kHashPrefix = QStringLiteral("$argon2");

bool sodiumReady()
{
    // The static runs sodium_init() once; it returns 1 when the library was already initialised,
    // so only a negative result means failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The base of the older scrambling key. It lives in Run.ini ([LOGIN] LegacyKeyBase)
// so that an installation whose old rows used another base can read them.
int legacyKeyBase()
{
    IniFile ini;
    ini.load(runIniPath());
    return ini.intValue(QStringLiteral("LOGIN"), QStringLiteral("LegacyKeyBase"), 100);
}

// XOR with the same key undoes itself, so this one routine serves both directions. With base 100
// the first character is combined with 100 and the second with 101: "A" (65) at the start becomes
// "%" (37), and a second pass gives 65 again.
QString xorWithKey(const QString& text)
{
    const int base = legacyKeyBase();
    QString out = text;
    for (int i = 0; i < out.size(); ++i)
        out[i] = QChar(char16_t(out[i].unicode() ^ char16_t((base + i) & 0xFF)));
    return out;
}

} // namespace

QString ProtectPassword(const QString& password)
{
    // An empty result means that no hash was made, here or when the hashing itself fails, for
    // example for lack of memory.
    if (!sodiumReady())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    // The text carries its own salt and cost settings, so nothing else has to be stored for the
    // later check.
    return QString::fromLatin1(hash);
}

bool isLegacyPasswordForm(const QString& stored)
{
    return !stored.startsWith(kHashPrefix);
}

QString scrambleLegacyPassword(const QString& password)
{
    return xorWithKey(password);
}

QString unscrambleLegacyPassword(const QString& stored)
{
    return xorWithKey(stored);
}

bool PasswordMatches(const QString& typed, const QString& stored)
{
    if (isLegacyPasswordForm(stored))
        return unscrambleLegacyPassword(stored) == typed;
    if (!sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

int RunLogin()
{
    AppState& s = app();
    const Dataset users = db().global.query(QStringLiteral("SELECT * FROM Login ORDER BY UzivID"));
    if (users.isEmpty()) {
        // The user fields are cleared so that no earlier user stays in force.
        s.userName.clear();
        s.userProfile.clear();
        s.userNumber = 0;
        windows().showUserName(QString());
        return 0;
    }
    for (;;) {
        QString typed;
        if (!windows().askPassword(typed))
            return -1;
        // Rows come in UzivID order, so the lowest number wins if two of them match.
        for (int r = 0; r < users.rowCount(); ++r) {
            if (PasswordMatches(typed, users.text(r, QStringLiteral("Pwd")))) {
                s.userName = users.text(r, QStringLiteral("Jmeno"));
                s.userProfile = users.text(r, QStringLiteral("Konfigurace"));
                s.userNumber = int(users.integer(r, QStringLiteral("UzivID")));
                windows().showUserName(s.userName);
                return 0;
            }
        }
        ui().warning(
            QStringLiteral("Zadané heslo je chybné (pozor: program rozlišuje velikost písmen)."));
    }
}
