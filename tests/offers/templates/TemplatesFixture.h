/*
 * Gives template tests a firm database, with helpers that put rows in, position the list query and
 * read the result. The helpers insert and read rows by plain SQL, so a test doesn't depend on the
 * code it checks to prepare or verify its data. The list query is shared state in db(), and
 * commands work on the row it stands on, so a test adds its templates first and calls standOn
 * afterwards.
 */
#pragma once

#include "offers/Templates.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Locks.h"
#include "store/Schema.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A firm database with offer templates, as another workstation or an earlier
// session left them.
struct TemplatesFixture : FirmDatabaseFixture {
    std::vector<std::unique_ptr<ChildProcess>> holders;

    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        // The dataset belongs to db() and not to this object, so it is emptied before and after
        // each test to keep rows from leaking into the next one.
        db().adqNabSablony = Dataset();
    }
    void TearDown() override
    {
        // The lock holders go first, while the database they relate to still exists; the base
        // fixture is taken down last.
        holders.clear();
        db().adqNabSablony = Dataset();
        db().closeAll();
        FirmDatabaseFixture::TearDown();
    }

    static Connection& firm() { return db().agenda; }
    static int count(const QString& sql) { return firm().scalar(sql).toInt(); }

    // Derives the other texts from the code, so a test can predict them: "STD" gets the name "STD
    // název" and the text "{\rtf1 Za STD}". An open list query doesn't see the new row until it is
    // opened again.
    qint64 addTemplate(const QString& code, const QString& name = QString())
    {
        firm().execute("INSERT INTO NabSablony (Zkratka, Nazev, Nadpis, TextPred, TextZa) "
                       "VALUES (:Zkratka, :Nazev, :Nadpis, :TextPred, :TextZa)",
                       QVariantMap{{"Zkratka", code},
                                   {"Nazev", name.isNull() ? code + " název" : name},
                                   {"Nadpis", QString("Nabídka " + code)},
                                   {"TextPred", QString("{\\rtf1 Před " + code + "}")},
                                   {"TextZa", QString("{\\rtf1 Za " + code + "}")}});
        return firm().lastInsertId();
    }
    // The list query stands on the template, as the list window does before a command.
    static void standOn(const QString& code)
    {
        OpenTemplateQuery();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(LocateTemplate(code)) << code.toStdString();
    }
    static QStringList storedCodes()
    {
        // Ordered by ID, so codes come in the order of insertion, whatever the list query shows.
        const Dataset rows = firm().query("SELECT Zkratka FROM NabSablony ORDER BY ID");
        QStringList codes;
        for (int r = 0; r < rows.rowCount(); ++r)
            codes << rows.text(r, 0);
        return codes;
    }
    // Another workstation holding the template's record lock until the test ends.
    void lockedElsewhere(qint64 id)
    {
        const QString path = recordLockPath(QString::fromLatin1(LockPart::NabSablony), id);
        auto holder = std::make_unique<ChildProcess>(
            [path] { return CreateLockFile(path) && HoldLock(path) ? 'T' : 'F'; });
        ASSERT_TRUE(holder->started());
        // Waiting for the 'T' makes sure the lock is really held before the test continues.
        ASSERT_EQ(holder->result(), 'T');
        // Without this the process object would be destroyed at the end of the function.
        holders.push_back(std::move(holder));
    }
};
