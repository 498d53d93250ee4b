/*
 * Checks how document numbers are drawn from the series rows in CisRady. The fixture opens a new
 * test database with the firm schema and reads the counter back by plain SQL, so the tests can
 * compare the number handed out with the one stored for the next draw. TakeDocumentNumber gives
 * out the stored Cislo and leaves it one higher. The last test forks processes that draw from one
 * database through connections of their own, and the parent then merges the numbers they wrote to
 * text files.
 */
#include "store/Numbering.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct NumberingFixture : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    Connection firm{QStringLiteral("firm")};
    QString path;
    void SetUp() override
    {
        path = tmp.file(QStringLiteral("FIRMA1.MDB"));
        // The returned value replaces the requested file name, and later reopenings, including
        // those in the forked workers, must use it.
        path = openNewTestDatabase(firm, path);
        createFirmSchema(firm);
    }
    // Reads the number that the next draw will give, not the last one given: after NB00001 it is
    // 2.
    qint64 stored(const QString& code)
    {
        return firm
            .scalar(QStringLiteral("SELECT Cislo FROM CisRady WHERE ModulOzn = :M"), {{"M", code}})
            .toLongLong();
    }
};

TEST_F(NumberingFixture, NewFirmSeriesGivesConsecutiveNumbers)
{
    ASSERT_GT(createNumberingSeries(firm), 0);
    const DocumentNumber first = TakeDocumentNumber(firm, QStringLiteral("NB"));
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.prefix, QStringLiteral("NB"));
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.text, QStringLiteral("NB00001"));
    EXPECT_EQ(stored(QStringLiteral("NB")), 2);
    EXPECT_EQ(TakeDocumentNumber(firm, QStringLiteral("NB")).text, QStringLiteral("NB00002"));
    EXPECT_EQ(stored(QStringLiteral("NB")), 3);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(NumberingFixture, FormattingOfTheNumber)
{
    struct Case {
        const char* prefix;
        int digits;
        qint64 number;
        const char* text;
    };
    // The zeros fill the number up to PocetMist places, but there are never more than five. With 8
    // places the number 7 would need seven zeros and gets five, which makes NB000007. The prefix
    // does not count towards the places.
    const Case cases[] = {
        {"NB", 5, 1, "NB00001"},     // the first offer of a new firm
        {"NB", 4, 12345, "NB12345"}, // wider than the places: no fill, never cut
        {"NB", 8, 7, "NB000007"},    // at most five zeros
        {"", 5, 42, "00042"},        // no prefix
        {"NB", 5, 12345, "NB12345"}, // exactly filled
        {"NB", 0, 3, "NB3"},         // no places asked for
        {"N-", 6, 999999, "N-999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs to be the only NB row. The module code stays NB while the prefix varies,
        // because the series is looked up by ModulOzn and not by what is printed.
        firm.execute(QStringLiteral("DELETE FROM CisRady"));
        firm.execute(QStringLiteral("INSERT INTO CisRady (ModulOzn, PrefixOzn, PocetMist, Cislo) "
                                    "VALUES ('NB', :P, :D, :C)"),
                     {{"P", QString::fromLatin1(c.prefix)}, {"D", c.digits}, {"C", c.number}});
        const DocumentNumber n = TakeDocumentNumber(firm, QStringLiteral("NB"));
        EXPECT_TRUE(n.found);
        EXPECT_EQ(n.text, QString::fromLatin1(c.text));
        EXPECT_EQ(n.number, c.number);
        // The counter goes up by one even when the next number outgrows its places: 999999 leaves
        // 1000000.
        EXPECT_EQ(stored(QStringLiteral("NB")), c.number + 1);
    }
}

TEST_F(NumberingFixture, MissingSeriesGivesNoNumberAndChangesNothing)
{
    firm.execute(QStringLiteral("INSERT INTO CisRady (ModulOzn, PrefixOzn, PocetMist, Cislo) "
                                "VALUES ('FA', 'FA', 5, 7)"));
    const DocumentNumber n = TakeDocumentNumber(firm, QStringLiteral("NB"));
    EXPECT_FALSE(n.found);
    EXPECT_TRUE(n.text.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("FA")), 7);
    // Still one row: asking for a missing series does not create it.
    EXPECT_EQ(firm.scalar(QStringLiteral("SELECT COUNT(*) FROM CisRady")).toInt(), 1);
}

TEST_F(NumberingFixture, EmptyNumberCountsAsZero)
{
    // Cislo is left out of the insert. The draw then starts at 0, which three places show as 000,
    // and 1 is stored for the next draw.
    firm.execute(QStringLiteral("INSERT INTO CisRady (ModulOzn, PrefixOzn, PocetMist) "
                                "VALUES ('NB', 'NB', 3)"));
    EXPECT_EQ(TakeDocumentNumber(firm, QStringLiteral("NB")).text, QStringLiteral("NB000"));
    EXPECT_EQ(stored(QStringLiteral("NB")), 1);
}

// Several processes, each with its own connection to one firm file, take numbers
// at the same time: every number is given out exactly once.
TEST_F(NumberingFixture, NumbersAreUniqueAcrossProcesses)
{
    ASSERT_GT(createNumberingSeries(firm), 0);
    // Closed before the fork so that no child inherits an open connection; parent and children
    // using the same one would disturb each other.
    firm.close();
    constexpr int kWorkers = 4;
    constexpr int kEach = 200;

    QList<pid_t> children;
    for (int w = 0; w < kWorkers; ++w) {
        const QString output = tmp.file(QStringLiteral("taken%1.txt").arg(w));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The exit code tells the parent what went wrong: 2 is a database error, 3 an output
            // file that did not open, 4 a series not found. The child leaves through _exit so that
            // it never goes on running the tests in its copy of the parent.
            int rc = 0;
            try {
                Connection own;
                openTestDatabase(own, path);
                QFile out(output);
                if (!out.open(QIODevice::WriteOnly))
                    ::_exit(3);
                for (int i = 0; i < kEach; ++i) {
                    const DocumentNumber n = TakeDocumentNumber(own, QStringLiteral("NB"));
                    if (!n.found) {
                        rc = 4;
                        break;
                    }
                    out.write(QByteArray::number(n.number) + '\n');
                }
                out.close();
            } catch (const DbError& e) {
                std::fprintf(stderr, "worker %d: %s\n", w, e.message().toUtf8().constData());
                rc = 2;
            }
            ::_exit(rc);
        }
        children << pid;
    }
    // Every child must have ended before the files are read, or the counts below could miss
    // numbers still being written. WIFEXITED is false for a child killed by a signal.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // The set drops repeated numbers while count takes every line, so the two agree only if no
    // number was given twice.
    QSet<qint64> taken;
    int count = 0;
    for (int w = 0; w < kWorkers; ++w) {
        QFile in(tmp.file(QStringLiteral("taken%1.txt").arg(w)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        for (const QByteArray& line : in.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            taken.insert(line.toLongLong());
            ++count;
        }
    }
    EXPECT_EQ(count, kWorkers * kEach);
    EXPECT_EQ(taken.size(), kWorkers * kEach); // no number twice
    EXPECT_TRUE(taken.contains(1));
    EXPECT_TRUE(taken.contains(kWorkers * kEach)); // and none skipped
    openTestDatabase(firm, path);
    // The series started at 1, so 800 different numbers and a counter now at 801 leave no room for
    // a gap.
    EXPECT_EQ(stored(QStringLiteral("NB")), kWorkers * kEach + 1);
}

} // namespace
