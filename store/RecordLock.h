#pragma once

#include <QString>

// The lock a card holds on the record it edits, released on every way out.
//
//   RecordLock lock;
//   switch (lock.open(LockPart::Adresar, id)) {
//   case RecordLock::Result::Failed: return -1;         // error shown, no card
//   case RecordLock::Result::Held:   readOnly = true;    // message shown
//   case RecordLock::Result::Taken:  ...
//   }
class RecordLock {
public:
    enum class Result {
        Taken,  // this card holds the record
        Held,   // another user edits it: the information message was shown; open read-only
        Failed, // the lock file could not be created: the error was shown; do not open
    };

    RecordLock() = default;
    ~RecordLock() { release(); }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // Tests the record's lock and takes it when free. A lock this object held
    // before is released first.
    Result open(const QString& namePart, qint64 id);
    // Releases the lock when one was taken; safe to call more than once.
    void release();
    bool isTaken() const { return !m_path.isEmpty(); }
    // Before a save: true while the lock is still this card's. On a server a link
    // opened again since the card opened has lost the lock; it is taken again, or
    // false when another workstation took the record meanwhile.
    bool stillHeld() const;
    const QString& path() const { return m_path; }

private:
    QString m_path; // set while taken
};
