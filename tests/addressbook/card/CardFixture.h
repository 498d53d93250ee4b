/*
 * Prepares the data the address card tests start from. Rows go into the firm database by plain SQL
 * and files straight onto disk, so none of it passes through AddressCard and its checks. The
 * insert helpers return the new row's id, which a test passes on as CisloAdr to tie contacts and
 * links to their address. Results come back the same way, as text through rows() and as bytes
 * through readFile(). The adqAdresar dataset belongs to the shared db(), so it is replaced with an
 * empty one both before and after a test.
 */
#pragma once

#include "addressbook/AddressCard.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Schema.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// An open firm with an empty address book, and helpers that leave addresses,
// contacts, links and files the way an earlier session would have.
struct CardFixture : FirmDatabaseFixture {
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        db().adqAdresar = Dataset();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the dataset goes first, then the connections, and the base
        // fixture last.
        db().adqAdresar = Dataset();
        db().closeAll();
        FirmDatabaseFixture::TearDown();
    }
    static Connection& firm() { return db().agenda; }

    static qint64 addAddress(const QString& nazev)
    {
        // The name is a bound parameter, so quotes in it need no escaping.
        firm().execute("INSERT INTO Adresar (Nazev, Misto) VALUES (:N, 'Brno')", {{"N", nazev}});
        return firm().lastInsertId();
    }
    static qint64 addContact(qint64 adr, const QString& prijmeni, bool primary = false)
    {
        firm().execute("INSERT INTO Kontakty (CisloAdr, Prijmeni, Zobrazit) VALUES (:A, :P, :Z)",
                       {{"A", adr}, {"P", prijmeni}, {"Z", primary}});
        return firm().lastInsertId();
    }
    static qint64 addLink(qint64 adr, const QString& popis, const QString& soubor)
    {
        firm().execute("INSERT INTO Dokumenty (CisloAdr, Popis, Soubor) VALUES (:A, :P, :S)",
                       {{"A", adr}, {"P", popis}, {"S", soubor}});
        return firm().lastInsertId();
    }
    // A file with `content`; folders are made as needed.
    static QString writeFile(const QString& path, const QByteArray& content = "data")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a missing file and an empty one look
        // alike here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList rows(const QString& sql)
    {
        // Gives one string per row, its fields joined by | in SELECT order: Popis A with Soubor /x
        // becomes "A|/x". A query that expects several rows has to sort them itself.
        const Dataset ds = firm().query(sql);
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r) {
            QStringList cells;
            for (int f = 0; f < ds.fieldCount(); ++f)
                cells << ds.text(r, f);
            out << cells.join(u'|');
        }
        return out;
    }
    static QVariantMap contact(const QString& prijmeni, bool primary)
    {
        return {{"Prijmeni", prijmeni}, {"Jmeno", "Jan"}, {"Zobrazit", primary}};
    }
};
