/*
 * Sets up address list tests in which other workstations take part. Addresses are written through
 * the shared firm connection, while locks are taken by child processes and deletions run on a
 * second connection, so the list meets both as changes from outside. The list's query with its
 * marks, the firm profile and the remembered stamps outlive a single test, so SetUp and TearDown
 * reset them between the two. address() writes one complete address, and rowsOf() tells how much
 * of it is left.
 */
#pragma once

#include "addressbook/AddressList.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Schema.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A firm FIRMA1 on the shared firm connection, with helpers for addresses and
// their contacts and documents, locks held by another process and deletes made by
// another workstation.
struct AddressListFixture : FirmDatabaseFixture {
    // Owns the lock-holding processes, so that they live on after holdLock() returns.
    std::vector<std::unique_ptr<ChildProcess>> holders;

    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        firmProfile() = FirmProfile();
        rememberedStamps() = RememberedStamps();
    }

    void TearDown() override
    {
        // The children go first, so that none of them still holds a lock when the base fixture
        // takes the firm down.
        holders.clear();
        AddressList::query().close();
        // The query is shared, so marks left in it could reach the next test.
        AddressList::query().clearMarks();
        firmProfile() = FirmProfile();
        FirmDatabaseFixture::TearDown();
    }

    static qint64 insert(const QString& sql, const QVariantMap& params = {})
    {
        db().agenda.execute(sql, params);
        // @@IDENTITY is the last id made on this same connection, so nothing else may be inserted
        // between the two statements.
        return db().agenda.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    }

    // An address with one contact person and one document link.
    static qint64 address(const QString& nazev, const QString& psc = QString(),
                          const QString& misto = QStringLiteral("Praha"))
    {
        // The ICO is 1234 followed by the length of the name: "Alfa" gets 12344, and names of
        // equal length share one.
        const qint64 id =
            insert(QStringLiteral("INSERT INTO Adresar (Nazev, Psc, Misto, ICO, Poznamka) VALUES "
                                  "(:Nazev, :Psc, :Misto, :ICO, :Poznamka)"),
                   {{QStringLiteral("Nazev"), nazev},
                    {QStringLiteral("Psc"), psc},
                    {QStringLiteral("Misto"), misto},
                    {QStringLiteral("ICO"), QStringLiteral("1234%1").arg(nazev.size())},
                    {QStringLiteral("Poznamka"), QString(QStringLiteral("Poznámka k ") + nazev)}});
        insert(QStringLiteral("INSERT INTO Kontakty (CisloAdr, Prijmeni) VALUES (:A, 'Novák')"),
               {{QStringLiteral("A"), id}});
        insert(QStringLiteral("INSERT INTO Dokumenty (CisloAdr, Popis, Soubor) VALUES "
                              "(:A, 'Smlouva', 'smlouva.pdf')"),
               {{QStringLiteral("A"), id}});
        return id;
    }

    static int count(const QString& table, qint64 addressId)
    {
        // An address is found by its own ID, its contacts and documents by the CisloAdr that
        // refers to it. The table name is joined into the text because SQL cannot bind names as
        // parameters.
        const QString key =
            table == QLatin1String("Adresar") ? QStringLiteral("ID") : QStringLiteral("CisloAdr");
        return db()
            .agenda
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                    key + QStringLiteral(" = ") + QString::number(addressId))
            .toInt();
    }
    // The address and its contact and document rows: 3 while all exist, 0 when gone.
    static int rowsOf(qint64 id)
    {
        // A sum of 1 or 2 means that only part of the address was deleted.
        return count(QStringLiteral("Adresar"), id) + count(QStringLiteral("Kontakty"), id) +
               count(QStringLiteral("Dokumenty"), id);
    }

    static Dataset& list() { return AddressList::query(); }
    static qint64 currentId() { return addressList().currentId(); }
    static bool locate(qint64 id) { return list().locate(QStringLiteral("ID"), id); }
    // Marks go by row, so the list has to be open and contain the address first.
    static void mark(qint64 id) { list().setMarked(list().find(QStringLiteral("ID"), id), true); }

    // Another workstation has the address's card open: a child process holds its lock.
    void holdLock(qint64 id)
    {
        // The path is worked out here and copied into the child, so the child locks exactly the
        // file that belongs to this record.
        const QString path = recordLockPath(QString::fromLatin1(LockPart::Adresar), id);
        auto child =
            std::make_unique<ChildProcess>([path] { return CreateLockFile(path) ? 'y' : 'n'; });
        // Waits for the child's report, so the lock is known to be held before the test goes on. A
        // failed ASSERT leaves only this function, not the calling test.
        ASSERT_EQ(child->result(), 'y');
        holders.push_back(std::move(child));
    }

    // Another workstation deletes the address.
    static void deleteElsewhere(qint64 id)
    {
        // A second connection to the same database keeps the shared one unaware of the change.
        // Only the Adresar row is named in the DELETE.
        Connection other(QStringLiteral("other"));
        openTestDatabase(other, testDatabaseLocation(db().agenda));
        other.execute(QStringLiteral("DELETE FROM Adresar WHERE ID = ") + QString::number(id));
        other.close();
    }
};
