#pragma once

#include <QString>
#include <QStringList>

// Table change stamps: "<LockFolder><code><CurrentFirm>.tsf", 8 bytes, one
// Date/Time as a little-endian IEEE double, the local time of the table's last
// change. Codes: Adresar "01", Zasoby "02", Skupiny "03"; other tables have none.
//
// A server firm (db().agenda on a server) keeps them in its table
// ZmenyTabulek (Tabulka, Znacka) instead, with the server's clock as a day number
// (UTC), made on first use. Each write also sends the notification
// "tarvel_zmeny" with the table's name, in the same statement (inside a
// transaction the server sends it at commit); the firm connection listens, and
// stampIsNewer reads the table only after a notification for it arrived.

// The remembered stamps of this workstation (read when a list was loaded).
struct RememberedStamps {
    double address = 0; // AddressStamp
    double item = 0;    // ItemStamp
    double group = 0;   // GroupStamp
};
RememberedStamps& rememberedStamps();

// Path of a table's stamp file, or empty for a table without a stamp.
QString changeStampPath(const QString& table);
// Writes the current local time for ADRESAR/ZASOBY/SKUPINY (any case) unless
// StampsSuspended is set, and remembers it. A file that cannot be written is ignored.
void WriteChangeStamp(const QString& table);
// The stamp on disk; a missing file is created with the current time; an
// unreadable one yields the current time without writing.
double ReadChangeStamp(const QString& table);
// Deletes the three stamp files of the current firm (the rows of a server firm).
void ResetChangeStamps();
// Reads the stamp and compares it with the remembered one: true (and the new
// value remembered) when the stamp on disk is later, so the list must be re-read.
// On a server: true once after another workstation's write was announced and its
// stamp differs from the remembered one; no statement runs when none was.
bool stampIsNewer(const QString& table);

// A bulk run's stamps: the stamps of the tables are written when the scope starts,
// the single statements inside it write none, and the stamps are written again
// when it ends, however it is left. Other workstations re-read their lists once
// before and once after the run instead of after every statement.
class StampsSuspension {
public:
    explicit StampsSuspension(QStringList tables);
    ~StampsSuspension();
    StampsSuspension(const StampsSuspension&) = delete;
    StampsSuspension& operator=(const StampsSuspension&) = delete;

private:
    QStringList m_tables;
};
