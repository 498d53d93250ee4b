#pragma once

#include <QString>

// Users and login at start.

// The hashed stored form of a password (argon2id through libsodium).
QString ProtectPassword(const QString& password);
// True when `typed` is the password of `stored`: a hash check, or for a row in
// the older scrambled form the unscrambled value compared exactly.
bool PasswordMatches(const QString& typed, const QString& stored);
// The older reversible form (still read; rewritten as a hash on the next save).
QString scrambleLegacyPassword(const QString& password);
QString unscrambleLegacyPassword(const QString& stored);
bool isLegacyPasswordForm(const QString& stored);

// No users: no dialog, empty user. With users: the password dialog until a
// password matches (0) or the user chooses "Konec" (non-zero).
int RunLogin();
