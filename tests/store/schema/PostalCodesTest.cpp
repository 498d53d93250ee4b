/*
 * Checks that the table Mista is either replaced as a whole by a new postal code list or left
 * exactly as it was. Each PostalFixture test starts from a new global database with one old row,
 * 99999 Staré, whose presence afterwards tells a refused import from a finished one. Files go
 * through importPostalCodes, which returns the number of places, or -1 with a message;
 * replacePostalCodes takes ready-made places and reports an engine failure by throwing. The last
 * test needs no database and covers telling Windows-1250 from UTF-8.
 */
#include "store/PostalCodes.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/TextCodec.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct PostalFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the connection goes before the folder its
    // database file lies in. Keep tmp first.
    TempFolder tmp;
    Connection global{QStringLiteral("global")};
    void SetUp() override
    {
        openNewTestDatabase(global, tmp.file(QStringLiteral("Global.MDB")));
        createGlobalSchema(global);
        // The list the user had before.
        global.execute(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES ('99999', 'Staré')"));
    }
    // Returns the full path. The file is flushed and closed when f leaves scope, so the caller can
    // import it at once.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Joins each row into one string such as "11000 Praha 1". Ordering by ID gives the order of
    // insertion, which the expected lists rely on.
    QStringList rows()
    {
        QStringList out;
        const Dataset ds = global.query(QStringLiteral("SELECT PSC, Misto FROM Mista ORDER BY ID"));
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, 0) + QLatin1Char(' ') + ds.text(r, 1);
        return out;
    }
};

TEST_F(PostalFixture, PublishedListOfTheCzechPost)
{
    const QString path = sharedDataPath(QStringLiteral("psc/zv_pcobc.csv"));
    if (!QFile::exists(path))
        GTEST_SKIP() << "the Czech Post list is not in the shared data folder";
    QString error;
    const int count = importPostalCodes(global, path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GT(count, 2000);
    EXPECT_EQ(global.scalar(QStringLiteral("SELECT COUNT(*) FROM Mista")).toInt(), count);
    // Counting distinct pairs gives the same number only if no pair of code and post office is
    // stored twice.
    EXPECT_EQ(global
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT PSC, Misto "
                                         "FROM Mista) AS Dvojice"))
                  .toInt(),
              count);
    EXPECT_EQ(
        global.scalar(QStringLiteral("SELECT Misto FROM Mista WHERE PSC = :P"), {{"P", "11000"}})
            .toString(),
        QStringLiteral("Praha 1"));
    EXPECT_EQ(
        global.scalar(QStringLiteral("SELECT Misto FROM Mista WHERE PSC = :P"), {{"P", "53002"}})
            .toString(),
        QStringLiteral("Pardubice 2"));
    EXPECT_EQ(
        global.scalar(QStringLiteral("SELECT COUNT(*) FROM Mista WHERE PSC = '99999'")).toInt(), 0);
    // Codes are stored as five characters without a space, whatever way the file writes them.
    EXPECT_EQ(global
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM Mista WHERE PSC LIKE '% %' OR "
                                         "length(PSC) <> 5"))
                  .toInt(),
              0);
}

TEST_F(PostalFixture, ColumnsFoundByNameCodesWithoutSpacesPairsOnce)
{
    // Columns in another order, a code written with a space, a quoted name, the
    // same pair from two parts of a town, and a line without a post office.
    const QString text = QStringLiteral("NAZOBCE;NAZPOST;KODOKRESU;psc\r\n"
                                        "Praha;Praha 1;3100;110 00\r\n"
                                        "Praha;Praha 1;3100;11000\r\n"
                                        "Žďár nad Sázavou;\"Žďár nad Sázavou 1\";3714;59101\r\n"
                                        "Nikde;;0000;12345\r\n"
                                        "Brno;Brno 2;3702;60200\r\n");
    const QString path = write(QStringLiteral("psc.csv"), TextCodec::toWindows1250(text));
    // Five data lines give three places: "110 00" and "11000" become the same pair, and 12345 is
    // dropped for its empty NAZPOST. The header's lower-case "psc" must still be found.
    EXPECT_EQ(importPostalCodes(global, path), 3);
    EXPECT_EQ(rows(), (QStringList{"11000 Praha 1", "59101 Žďár nad Sázavou 1", "60200 Brno 2"}));
}

TEST_F(PostalFixture, BadFilesChangeNothing)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error; // after "Soubor <path>"
    };
    // The picture's length is given because its bytes contain zeros; without it the array would
    // end after the first 8 bytes instead of 16. One missing column is reported as "sloupec", two
    // as "sloupce".
    const Case cases[] = {
        {"prazdny.csv", QByteArray(), QStringLiteral(" je prázdný.")},
        {"sloupec.csv", QByteArray("NAZCOBCE;PSC;NAZOKRESU\r\nPraha;11000;Praha\r\n"),
         QStringLiteral(" není seznam PSČ České pošty (chybí sloupec NAZPOST).")},
        {"tabulka.csv", QByteArray("Obec,Kod\nPraha,11000\n"),
         QStringLiteral(" není seznam PSČ České pošty (chybí sloupce PSC a NAZPOST).")},
        {"obrazek.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         QStringLiteral(" není textový soubor CSV.")},
        {"hlavicka.csv", QByteArray("NAZCOBCE;PSC;NAZPOST\r\n"),
         QStringLiteral(" neobsahuje žádné PSČ.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        // Declared inside the loop, so a message from the previous case cannot satisfy this one.
        QString error;
        EXPECT_EQ(importPostalCodes(global, path, &error), -1);
        EXPECT_EQ(error, QStringLiteral("Soubor ") + path + c.error);
        EXPECT_EQ(rows(), QStringList{"99999 Staré"});
    }
    QString error;
    EXPECT_EQ(importPostalCodes(global, tmp.file(QStringLiteral("neni.csv")), &error), -1);
    EXPECT_EQ(error, QStringLiteral("Soubor ") + tmp.file(QStringLiteral("neni.csv")) +
                         QStringLiteral(" nelze otevřít."));
}

TEST_F(PostalFixture, EngineFailureHalfwayKeepsTheOldList)
{
    // The refused code is the second of three, so the failure comes with a valid place on either
    // side of it in the list.
    addRefusingTrigger(global, "odmitni", "Mista", "INSERT", "NEW.PSC = '66666'",
                       TriggerAction::Refuse, "odmítnuto");
    const QList<PostalPlace> places = {
        {"11000", "Praha 1"}, {"66666", "Zlá"}, {"70030", "Ostrava 30"}};
    EXPECT_THROW(replacePostalCodes(global, places), DbError);
    // Both the removal of the old row and any insert made before the refusal have to be undone.
    EXPECT_EQ(rows(), QStringList{"99999 Staré"});
    // The connection is usable afterwards (no transaction left open).
    dropRefusingTrigger(global, "odmitni", "Mista");
    replacePostalCodes(global, places);
    EXPECT_EQ(rows().size(), 3);
}

TEST(TextCodec, Windows1250AndUtf8Detection)
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const QByteArray cp = TextCodec::toWindows1250(czech);
    EXPECT_EQ(cp.size(), czech.size()); // one byte a character
    EXPECT_EQ(TextCodec::fromWindows1250(cp), czech);
    // The caller does not name the encoding: Windows-1250, plain UTF-8 and UTF-8 with a byte order
    // mark must all decode to the same text, with the mark dropped.
    EXPECT_EQ(TextCodec::decode(cp), czech);
    EXPECT_EQ(TextCodec::decode(czech.toUtf8()), czech);
    EXPECT_EQ(TextCodec::decode(QByteArray("\xEF\xBB\xBF") + czech.toUtf8()), czech);
    EXPECT_FALSE(TextCodec::isValidUtf8(cp));
    EXPECT_FALSE(TextCodec::isValidUtf8(QByteArray("\xC0\xAF")));     // overlong "/"
    EXPECT_FALSE(TextCodec::isValidUtf8(QByteArray("\xED\xA0\x80"))); // a surrogate
    EXPECT_FALSE(TextCodec::isValidUtf8(QByteArray("\xC5")));         // cut short
}

} // namespace
