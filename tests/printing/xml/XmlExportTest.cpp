// The XML export of offers and addresses: whole files compared byte for byte with
// files written by hand (windows-1250, CR LF), the number and character rules, the
// choice of offers by marks, an offer deleted meanwhile, the checks of the
// dialog's OK with their effect on the file system, the profile values and the
// outside program.
#include "printing/XmlExport.h"
#include "addressbook/AddressList.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Profile.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Each call of ExportOffersXml and ExportAddressesXml gets this one moment and not the clock's, so
// whatever the export derives from the time matches the stored files. RunXmlExport takes no time,
// and its files are only checked for how they begin.
const QDateTime kWhen(QDate(2026, 12, 15), QTime(17, 5, 7));

// The check is EXPECT because ASSERT leaves with a bare return, which does not compile in a
// function that returns a value. A missing file is thus reported here and then compared as empty.
QByteArray expectedFile(const char* name)
{
    QFile f(QStringLiteral(TARVEL_SOURCE_DIR "/tests/printing/xml/expected/") +
            QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A file that cannot be opened gives the same empty array as an empty file. A test that must tell
// the two apart has to ask QFileInfo, as the one with the deleted offer does.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first differing line, for a readable failure.
std::string firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (int i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QByteArray al = i < a.size() ? a[i] : QByteArray("<none>");
        const QByteArray el = i < e.size() ? e[i] : QByteArray("<none>");
        if (al != el)
            return "line " + std::to_string(i + 1) + ": actual [" + al.toStdString() +
                   "] expected [" + el.toStdString() + "]";
    }
    return "same lines";
}

// Sets up known firm data for the exports and offers helpers that insert rows, open the list of
// offers and pick values out of a written file. The helpers are static and work through db(), so a
// test calls them in the order the data needs: rows first, then openOffers, since the list shows
// what was there when it was opened.
struct XmlExportTest : FirmDatabaseFixture {
    // Takes the default locale when the fixture object is built, before a test body can change it.
    // TearDown puts it back even when an ASSERT has left the body early.
    QLocale savedLocale;

    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        // Everything is reset before three fields are filled, so no setting left by another test
        // can get into a file that is compared byte for byte.
        firmSettings() = FirmSettings();
        firmSettings().name = QStringLiteral("Dodavatel s.r.o.");
        firmSettings().street = QStringLiteral("Krátká 1");
        firmSettings().ico = QStringLiteral("87654321");
        app().userName = QStringLiteral("Jana Nováková");
    }
    void TearDown() override
    {
        QLocale::setDefault(savedLocale);
        // The queries, the print list and the settings are not members of the fixture and would
        // not go away with it, so they are closed or emptied here, before the base class tears
        // down.
        db().adqNabidky.close();
        AddressList::query().close();
        AddressList::printList().clear();
        firmSettings() = FirmSettings();
        FirmDatabaseFixture::TearDown();
    }

    // Runs one INSERT and returns the key it generated. The SELECT has to follow at once on the
    // same connection, because @@IDENTITY gives the last identity value made there, whatever the
    // table. offerWithItems uses the result to link the address to the offer and the offer to its
    // items.
    static qint64 insert(const QString& sql, const QVariantMap& params = {})
    {
        db().agenda.execute(sql, params);
        return db().agenda.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    }

    // The offer with two items carrying identifiers, a customer from the address
    // book, Czech texts, "&<>" and quotes, a rich text and a memo with bare LFs.
    static void offerWithItems()
    {
        // The address goes in first because the offer stores its key in AdrCislo. The offer
        // repeats the name, but Stat, Telefon, Email and Zprava are set on the address alone.
        const qint64 adr = insert(QStringLiteral(
            "INSERT INTO Adresar (Nazev, Stat, Telefon, Email, Zprava) VALUES ('Novák & syn "
            "<s.r.o.>', 'Česká republika', '+420 777 123 456', 'novak@example.cz', "
            "'Sleva > 5 %')"));
        const qint64 id = insert(
            QStringLiteral(
                "INSERT INTO Nabidky (Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, "
                "DatPlatnosti, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, "
                "AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, SazDPHZakl, SazDPHSniz, Celkem, "
                "CelkemBDPH, Zisk, CelkemNC, Vytvoril) VALUES ('NB00007', :Popis, 'převodem', "
                "'vlastní', 45356, 45386, :Adr, 'Novák & syn <s.r.o.>', 'Dlouhá 5', '110 00', "
                "'Praha 1', '12345678', 'CZ12345678', 'Ing. Jiří Šťastný', 'Cenová nabídka', "
                ":Pred, 'S pozdravem', :Pozn, 21, 12, 1796, 1484.5, 1279.5, 205, "
                "'Jana Nováková')"),
            {{QStringLiteral("Popis"), QStringLiteral("Dodávka \"Jaro\" & montáž")},
             {QStringLiteral("Adr"), adr},
             {QStringLiteral("Pred"),
              QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                             "V\\'e1\\'9een\\'ed,\\par d\\u283?kujeme za popt\\'e1vku.}")},
             {QStringLiteral("Pozn"), QStringLiteral("řádek 1\nřádek 2")}});
        // The item with Poradi 2 is inserted before the one with Poradi 1, so the order of
        // insertion cannot pass for the order by Poradi. The prices fit together: 25 + 5.25 =
        // 30.25 for one unit, and 250 + 52.5 = 302.5 for ten. Identif holds its codes between
        // underscores, so _KAB_MAT_ names both KAB and MAT, which are inserted into SezIdentif
        // below.
        insert(QStringLiteral(
                   "INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, SazbaDPH, "
                   "Sleva, NakCena, PocetMJ, MJ, PCSDPHMJ, PCBDPHMJ, PCSDPHPOL, PCBDPHPOL, ZiskMJ, "
                   "ZiskPol, VyseDPHMJ, VyseDPHPol, PLU, Zkratka, ProdCena, Marze, CenHladina, "
                   "Identif) VALUES (:N, 2, 'Kabel CYKY 3×2,5', 'K-325', '8590000000012', 21, "
                   "2.5, 20.5, 10, 'm', 30.25, 25, 302.5, 250, 4.5, 45, 5.25, 52.5, 'A1', 'CYKY', "
                   "99.9944, 21.95, 'VO', '_KAB_MAT_')"),
               {{QStringLiteral("N"), id}});
        // Unlike the first item, this one gives no value for Katalog, BarCode, PLU, NakCena and
        // the other optional columns, and its 1493.745 and 259.245 have three decimals.
        insert(QStringLiteral(
                   "INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, SazbaDPH, PocetMJ, "
                   "MJ, PCSDPHMJ, PCBDPHMJ, PCSDPHPOL, PCBDPHPOL, ZiskMJ, ZiskPol, VyseDPHMJ, "
                   "VyseDPHPol, Identif) VALUES (:N, 1, 'Montáž', 'včetně \"dopravy\"', 21, 1, "
                   "'hod', 1493.745, 1234.5, 1493.745, 1234.5, 1234.5, 1234.5, 259.245, 259.245, "
                   "'_PRACE_')"),
               {{QStringLiteral("N"), id}});
        // std::pair deduces const char* for both members, so literals of different lengths still
        // give pairs of one type, which the braced list needs. The names contain Czech letters and
        // therefore go through fromUtf8.
        for (const auto& [code, name] :
             {std::pair{"KAB", "Kabely"}, std::pair{"MAT", "Materiál & spojky"},
              std::pair{"PRACE", "Práce"}})
            insert(QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES "
                                  "(:Z, :P, 0)"),
                   {{QStringLiteral("Z"), QString::fromUtf8(code)},
                    {QStringLiteral("P"), QString::fromUtf8(name)}});
    }
    static void offerWithoutItems()
    {
        // windows-1250 has no "Ω", so AdrNazev cannot be written as a plain byte and needs a
        // numeric reference.
        insert(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, DatVystaveni, AdrNazev, "
                              "SazDPHZakl, SazDPHSniz) VALUES ('NB00008', 'Bez položek', 45657, "
                              "'Ωmega', 21, 12)"));
    }
    // Opens the shared db().adqNabidky afresh, sorted by Doklad, with the first offer current.
    // Rows inserted or deleted later are not in it until it is opened again. The test of the
    // dialog's checks drops the returned reference, because RunXmlExport takes no dataset.
    static Dataset& openOffers()
    {
        Dataset& offers = db().adqNabidky;
        offers.close();
        offers.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
        offers.sortBy(QStringLiteral("Doklad"));
        offers.open();
        offers.first();
        return offers;
    }
    // Marks and the current row are set by row index, so the tests look up the index by Doklad.
    // Gives -1 when no row has that value.
    static int rowOf(const Dataset& offers, const char* doklad)
    {
        for (int r = 0; r < offers.rowCount(); ++r)
            if (offers.text(r, QStringLiteral("Doklad")) == QLatin1String(doklad))
                return r;
        return -1;
    }
    // The Doklad values in the order they stand in the file, which is what the test of marks
    // compares.
    static QStringList dokladyIn(const QByteArray& file)
    {
        QStringList found;
        // The CR LF and exactly six spaces in front tie the match to one depth of the file.
        // Reading the bytes as Latin-1 turns each into one character, so windows-1250 letters
        // elsewhere do no harm, and the values looked for are plain ASCII.
        static const QRegularExpression re(QStringLiteral("\\r\\n      <Doklad>([^<]*)</Doklad>"));
        auto it = re.globalMatch(QString::fromLatin1(file));
        while (it.hasNext())
            found << it.next().captured(1);
        return found;
    }
};

} // namespace

TEST_F(XmlExportTest, AnOfferWithItemsAndIdentifiersIsWrittenByteForByteInEveryLocale)
{
    offerWithItems();
    Dataset& offers = openOffers();
    const QByteArray expected = expectedFile("offer-with-items.xml");
    // The workstation's date and number formats do not change the file.
    for (const QLocale& locale :
         {QLocale(QLocale::Czech, QLocale::CzechRepublic),
          QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan)}) {
        // setDefault acts on QLocale objects made afterwards, so it has to come before the export.
        // Each locale gets its own file name, so a file from an earlier pass cannot be compared by
        // mistake.
        QLocale::setDefault(locale);
        const QString file = tmp.file(locale.name() + QStringLiteral(".xml"));
        // The result is the number of characters left out, or -1 when the export stopped, so 0
        // means a file with nothing missing.
        ASSERT_EQ(ExportOffersXml(file, offers, kWhen), 0) << locale.name().toStdString();
        const QByteArray actual = readFile(file);
        EXPECT_EQ(actual, expected)
            << locale.name().toStdString() << ": " << firstDifference(actual, expected);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
}

TEST_F(XmlExportTest, AnOfferWithoutItemsHasNeitherItemsNorBreakdown)
{
    // No item and no SezIdentif row is inserted, so the export finds nothing to list for this
    // offer.
    offerWithoutItems();
    Dataset& offers = openOffers();
    const QString file = tmp.file(QStringLiteral("empty.xml"));
    ASSERT_EQ(ExportOffersXml(file, offers, kWhen), 0);
    const QByteArray actual = readFile(file);
    const QByteArray expected = expectedFile("offer-without-items.xml");
    EXPECT_EQ(actual, expected) << firstDifference(actual, expected);
}

TEST_F(XmlExportTest, MarkedOffersAreWrittenFromTheLastMarkToTheFirstAndTheListKeepsItsRow)
{
    // Four bare offers are enough, since only the choice and the order of Doklad values are
    // checked here.
    for (const char* doklad : {"NB00001", "NB00002", "NB00003", "NB00004"})
        insert(QStringLiteral("INSERT INTO Nabidky (Doklad, Celkem) VALUES (:D, 1)"),
               {{QStringLiteral("D"), QString::fromLatin1(doklad)}});
    Dataset& offers = openOffers();
    // The current offer stays NB00004 throughout and is never marked. It is written alone at first
    // and is absent as soon as marks exist.
    offers.setCurrentRow(rowOf(offers, "NB00004"));
    const QString file = tmp.file(QStringLiteral("offers.xml"));

    // Without marks only the current offer.
    ASSERT_EQ(ExportOffersXml(file, offers, kWhen), 0);
    EXPECT_EQ(dokladyIn(readFile(file)), QStringList{QStringLiteral("NB00004")});

    // Marked in the order 2, 3, 1 and expected in the file as 1, 3, 2. Neither the rows' order 1,
    // 2, 3 nor its reverse 3, 2, 1 gives that, so only the order of marking explains it.
    for (const char* doklad : {"NB00002", "NB00003", "NB00001"})
        offers.setMarked(rowOf(offers, doklad), true);
    ASSERT_EQ(ExportOffersXml(file, offers, kWhen), 0);
    EXPECT_EQ(dokladyIn(readFile(file)),
              (QStringList{QStringLiteral("NB00001"), QStringLiteral("NB00003"),
                           QStringLiteral("NB00002")}));
    // The export goes through several offers of the same dataset, yet afterwards the current row
    // and all three marks must be as they were.
    EXPECT_EQ(offers.currentRow(), rowOf(offers, "NB00004"));
    EXPECT_EQ(offers.markedCount(), 3);
}

TEST_F(XmlExportTest, AnOfferDeletedMeanwhileStopsTheExportAndWritesNothing)
{
    offerWithoutItems();
    Dataset& offers = openOffers();
    // Deleted behind the dataset's back: the list was opened before and still shows the offer, so
    // the export notices the loss only when it reads the row again.
    db().agenda.execute(QStringLiteral("DELETE FROM Nabidky"));
    const QString file = tmp.file(QStringLiteral("gone.xml"));
    EXPECT_EQ(ExportOffersXml(file, offers, kWhen), -1);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning), QStringList{QString::fromUtf8(kRefreshFailed)});
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(XmlExportTest, AddressesAreWrittenByteForByteAndMarksChooseThem)
{
    // Telefon is an empty string here, while the second address gives no value at all for it. The
    // note has a CR LF inside the value.
    insert(
        QStringLiteral(
            "INSERT INTO Adresar (Nazev, Ulice, Misto, Psc, Stat, ICO, Telefon, Email, WWW, "
            "Poznamka, DIC, EANKod, CenHladina, Zprava) VALUES ('Alfa & Omega <a.s.>', 'Na Příkopě "
            "12', 'Praha', '110 00', 'CZ', '11111111', '', 'info@alfa.cz', 'www.alfa.cz', :Pozn, "
            "'CZ11111111', '8590000000005', 'VO', 'platí \"ihned\"')"),
        {{QStringLiteral("Pozn"), QStringLiteral("první\r\ndruhý")}});
    // Characters windows-1250 has (the dash, the euro sign) and ones it lacks,
    // among them one beyond the basic plane.
    insert(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES (:N)"),
           {{QStringLiteral("N"), QStringLiteral("Čermák – Ж 中 😀 €")}});
    // Opened after both inserts, so that the query holds both rows.
    addressList().open();
    const QString file = tmp.file(QStringLiteral("adresy.xml"));
    ASSERT_EQ(ExportAddressesXml(file, kWhen), 0);
    const QByteArray actual = readFile(file);
    const QByteArray expected = expectedFile("addresses.xml");
    EXPECT_EQ(actual, expected) << firstDifference(actual, expected);

    Dataset& q = AddressList::query();
    // Rows count from 0, so row 1 is the second address, the one written with ID 2. The same file
    // is written again and must now hold that address alone.
    q.setMarked(1, true);
    ASSERT_EQ(ExportAddressesXml(file, kWhen), 0);
    const QByteArray marked = readFile(file);
    EXPECT_EQ(marked.count("<Adresa>"), 1);
    EXPECT_TRUE(marked.contains("<ID>2</ID>"));
}

// Characters XML 1.0 does not allow, as an imported address or an RTF \u-1 brings
// them: a reader of the file must be able to parse it, so they are left out and
// counted (the export's result).
TEST_F(XmlExportTest, CharactersXmlForbidsAreLeftOutCountedAndTheFileParses)
{
    // Four characters are forbidden here: 0x0B and 0x1A in the name, 0xFFFE and 0x01 in the
    // street. The tab, CR and LF of the note are allowed and do not count, hence the 4 below.
    insert(QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Poznamka) VALUES (:N, :U, :P)"),
           {{QStringLiteral("N"), QStringLiteral("Dodavatel\x0B s.r.o.\x1A")},
            {QStringLiteral("U"), QString(QChar(0xFFFE) + QStringLiteral("Dlouhá\x01 5"))},
            {QStringLiteral("P"), QStringLiteral("tab\tkonec\r\nřádku")}});
    addressList().open();
    const QString addresses = tmp.file(QStringLiteral("adresy.xml"));
    EXPECT_EQ(ExportAddressesXml(addresses, kWhen), 4);

    insert(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, AdrNazev, TextPred) VALUES "
                          "('NB00009', :Popis, 'Firma\x0B', :Pred)"),
           {{QStringLiteral("Popis"), QString(QChar(0xFFFF) + QStringLiteral("Nabídka"))},
            {QStringLiteral("Pred"),
             QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 A\\u-1?B\\u-2?C}")}});
    Dataset& offers = openOffers();
    const QString offer = tmp.file(QStringLiteral("nabidka.xml"));
    EXPECT_EQ(ExportOffersXml(offer, offers, kWhen), 4);

    for (const QString& file : {addresses, offer}) {
        const QByteArray bytes = readFile(file);
        QXmlStreamReader reader(bytes);
        QStringList texts;
        // atEnd also turns true after an error, so a broken file ends the loop and is reported by
        // hasError below. Text of white space only, such as the indentation between elements, is
        // skipped.
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::Characters && !reader.isWhitespace())
                texts << reader.text().toString();
        EXPECT_FALSE(reader.hasError())
            << file.toStdString() << ": " << reader.errorString().toStdString() << " at line "
            << reader.lineNumber();
        // contains compares whole entries, so one stray character left in a value fails the test.
        // The note was stored with CR LF but is expected with LF, because an XML reader turns line
        // ends into a single LF.
        if (file == addresses) {
            EXPECT_TRUE(texts.contains(QStringLiteral("Dodavatel s.r.o.")))
                << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("Dlouhá 5")));
            EXPECT_TRUE(texts.contains(QStringLiteral("tab\tkonec\nřádku")));
        } else {
            EXPECT_TRUE(texts.contains(QStringLiteral("Nabídka")))
                << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("Firma")));
            EXPECT_TRUE(texts.contains(QStringLiteral("ABC")));
        }
    }
}

TEST(XmlValues, NumbersAreShortestDecimalsWithFifteenDigits)
{
    // In 123456789.123456789 nine digits stand before the point, which leaves six of the fifteen
    // for the decimals: .123457, rounded up. 1e16 is filled up with zeros, and negative zero loses
    // its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1210, "1210"},
        {99.9944, "99.9944"},
        {0.25, "0.25"},
        {1234.5, "1234.5"},
        {0, "0"},
        {-0.0, "0"},
        {-157.245, "-157.245"},
        {0.1 + 0.2, "0.3"},               // not 0.30000000000000004
        {1.0 / 3.0, "0.333333333333333"}, // fifteen significant digits
        {123456789.123456789, "123456789.123457"},
        {0.00001, "0.00001"}, // never an exponent
        {1e16, "10000000000000000"},
        {999.9440000000001, "999.944"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmlNumber(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(XmlValues, TextIsEscapedAndEncodedWithoutLosingCharacters)
{
    // Characters of windows-1250 become one byte, such as "ř" 0xF8, and others a decimal
    // reference, such as "Ж" &#1046;. "😀" is the pair D83D DE00 in a QString and must come out as
    // the single code point 128512, not as two references. The "?" behind it shows that a real
    // question mark stays. Half a pair becomes 65533, the replacement character.
    const struct {
        QString value;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("a&b<c>d \"e\" 'f'"), "a&amp;b&lt;c&gt;d \"e\" 'f'"},
        {QStringLiteral("&amp;"), "&amp;amp;"}, // escaped again: it is a value
        {QStringLiteral("Příliš žluťoučký kůň"), "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2"},
        {QStringLiteral("€ – ő ×"), "\x80 \x96 \xf5 \xd7"},
        {QStringLiteral("Ж中"), "&#1046;&#20013;"},
        {QStringLiteral("😀?"), "&#128512;?"},
        {QString(QChar(0xD800)) + QStringLiteral("x"), "&#65533;x"}, // a broken pair
    };
    for (const auto& c : cases) {
        // Replaced characters are not left out, so the count has to stay 0 even for the broken
        // pair.
        qsizetype leftOut = 0;
        EXPECT_EQ(xmlText(c.value, &leftOut), c.bytes) << c.value.toStdString();
        EXPECT_EQ(leftOut, 0) << c.value.toStdString();
    }
}

TEST(XmlValues, CharactersXmlForbidsAreLeftOutAndCounted)
{
    // "a\x0B" and "b" are separate literals because the hex escape would otherwise take the b as
    // another digit. 0x7F is allowed in XML 1.0 and stays, while 0 and 0x1F next to it go, which
    // makes 2. A forbidden character on either side of "&" does not disturb its escaping.
    const struct {
        QString value;
        QByteArray bytes;
        qsizetype leftOut;
    } cases[] = {
        {QStringLiteral("a\tb\r\nc"), "a\tb\r\nc", 0}, // line breaks and tabs stay
        {QStringLiteral("a\x0B"
                        "b\x1A"),
         "ab", 2},
        {QString(QChar(0xFFFE)) + QStringLiteral("x") + QChar(0xFFFF), "x", 2},
        {QString(QChar(0)) + QChar(0x1F) + QChar(0x7F), "\x7f", 2},
        {QStringLiteral("\x0B&\x0B"), "&amp;", 2},
    };
    for (const auto& c : cases) {
        // Starts at 0 for each case, so no count is carried over from the case before.
        qsizetype leftOut = 0;
        EXPECT_EQ(xmlText(c.value, &leftOut), c.bytes) << c.value.toStdString();
        EXPECT_EQ(leftOut, c.leftOut) << c.value.toStdString();
    }
}

TEST_F(XmlExportTest, TheDialogsChecksRefuseInOrderAndTouchOnlyWhatTheyMay)
{
    offerWithoutItems();
    openOffers();
    const QString existing = tmp.file(QStringLiteral("old.xml"));
    {
        // The inner block closes the file, so "old" is on disk before the first export looks at
        // it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // A directory where the file should be cannot be deleted and overwritten.
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("busy.xml/inside"))));

    // The cases share one folder and depend on their order: new/ must still be missing when
    // "folder not created" is refused, and it appears only with "folder created". In the same way
    // old.xml is refused first and overwritten last. In "parent missing" the answer is yes, yet
    // x/2024 cannot be made because x does not exist either: only one level is created.
    const struct Case {
        const char* name;
        QString file;
        bool startProgram;
        QString program;
        QList<bool> answers;
        Ui::MessageKind kind;
        QString message; // empty: accepted without a message
        bool written;
    } cases[] = {
        {"empty name",
         QStringLiteral("   "),
         false,
         QString(),
         {},
         Ui::MessageKind::Information,
         QString::fromUtf8(kXmlNoFileName),
         false},
        {"program missing",
         tmp.file(QStringLiteral("a.xml")),
         true,
         QStringLiteral("  "),
         {},
         Ui::MessageKind::Information,
         QString::fromUtf8(kXmlNoProgram),
         false},
        {"no folder part",
         QStringLiteral("a.xml"),
         false,
         QString(),
         {},
         Ui::MessageKind::Information,
         QString::fromUtf8(kXmlNoFolder),
         false},
        {"folder not created",
         tmp.file(QStringLiteral("new/a.xml")),
         false,
         QString(),
         {false},
         Ui::MessageKind::Confirmation,
         QStringLiteral("Složka pro export \"") + tmp.file(QStringLiteral("new/")) +
             QStringLiteral("\" neexistuje. Chcete ji vytvořit?"),
         false},
        {"parent missing",
         tmp.file(QStringLiteral("x/2024/a.xml")),
         false,
         QString(),
         {true},
         Ui::MessageKind::Error,
         QStringLiteral("Chyba : nelze vytvořit adresář ") + tmp.file(QStringLiteral("x/2024/")),
         false},
        {"not overwritten",
         existing,
         false,
         QString(),
         {false},
         Ui::MessageKind::Confirmation,
         QStringLiteral("Soubor \"") + existing +
             QStringLiteral("\" již existuje, chcete ho přepsat ?"),
         false},
        {"cannot overwrite",
         tmp.file(QStringLiteral("busy.xml")),
         false,
         QString(),
         {true},
         Ui::MessageKind::Warning,
         QStringLiteral("Chyba: nelze přepsat výstupní soubor \"") +
             tmp.file(QStringLiteral("busy.xml")) + QStringLiteral("\""),
         false},
        {"folder created",
         tmp.file(QStringLiteral("new/a.xml")),
         false,
         QString(),
         {true},
         Ui::MessageKind::Confirmation,
         QString(),
         true},
        {"overwritten",
         existing,
         false,
         QString(),
         {true},
         Ui::MessageKind::Confirmation,
         QString(),
         true},
    };
    for (const Case& c : cases) {
        ui.clear();
        ui.workingTexts.clear();
        for (bool a : c.answers)
            ui.confirmAnswers.enqueue(a);
        // A name or program made of spaces counts as not given. The program is looked at only when
        // startProgram is set, so the other cases can leave it empty.
        XmlExportSettings s;
        s.file = c.file;
        s.startProgram = c.startProgram;
        s.program = c.program;
        EXPECT_EQ(RunXmlExport(XmlExportModule::Offers, s), c.written) << c.name;
        if (!c.message.isEmpty()) {
            // A run may show more than one message: "parent missing" first asks about the folder
            // and then reports the error. The last message is the one that ended the run, and the
            // ASSERT keeps last() off an empty list.
            ASSERT_FALSE(ui.messages.isEmpty()) << c.name;
            EXPECT_EQ(ui.messages.last().kind, c.kind) << c.name;
            EXPECT_EQ(ui.messages.last().text, c.message) << c.name;
            EXPECT_TRUE(ui.workingTexts.isEmpty()) << c.name;
        } else {
            // The working text appears once, and only in runs that got past the checks. For
            // old.xml the test of the beginning also shows that "old" was replaced.
            EXPECT_EQ(ui.workingTexts, QStringList{QString::fromUtf8(kXmlWorking)}) << c.name;
            EXPECT_TRUE(readFile(c.file.trimmed()).startsWith("<?xml")) << c.name;
        }
        // An answer left over means that an expected question was not asked, and the next case
        // would then use it up.
        EXPECT_TRUE(ui.confirmAnswers.isEmpty()) << c.name;
    }
    // A folder nobody can write a file into: the save error, the dialog stays.
    ui.clear();
    EXPECT_FALSE(RunXmlExport(XmlExportModule::Offers,
                              {QStringLiteral("/proc/tarvel.xml"), {}, false, false}));
    ASSERT_EQ(ui.texts(Ui::MessageKind::Error).size(), 1);
    EXPECT_TRUE(ui.texts(Ui::MessageKind::Error)[0].startsWith(
        QStringLiteral("Při ukládání výstupního souboru došlo k chybě:\r\r")));

    // The refusals left the file system as it was, except the folder made on request.
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("a.xml"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("x"))));
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("busy.xml/inside"))).isDir());
}

TEST_F(XmlExportTest, AFailedSaveReportsTheErrorAndKeepsTheOldFile)
{
    // The folder does not exist. SaveXmlFile does not create it but reports the error and returns
    // false.
    EXPECT_FALSE(SaveXmlFile(tmp.file(QStringLiteral("missing/a.xml")), "x"));
    ASSERT_EQ(ui.texts(Ui::MessageKind::Error).size(), 1);
    EXPECT_TRUE(ui.texts(Ui::MessageKind::Error)[0].startsWith(
        QStringLiteral("Při ukládání výstupního souboru došlo k chybě:\r\r")));
    // The fixed beginning with its two CRs is 48 characters long, so more than 50 means that a
    // reason follows it.
    EXPECT_GT(ui.texts(Ui::MessageKind::Error)[0].size(), 50); // with the system's reason
}

TEST_F(XmlExportTest, ProfileValuesArePerListAndUnreadableBooleansAreFalse)
{
    // Stored booleans that cannot be read count as false.
    FirmProfileValue(ProfileMode::Save, 36, QStringLiteral("ano"));
    FirmProfileValue(ProfileMode::Save, 37, QString());
    // Number 34 has not been stored yet, so the file name comes back empty. The "ano" under 36 is
    // replaced further down, when the offers' settings are saved.
    const XmlExportSettings defaults = LoadXmlExportSettings(XmlExportModule::Offers);
    EXPECT_FALSE(defaults.startProgram);
    EXPECT_FALSE(defaults.fileAsParameter);
    EXPECT_TRUE(defaults.file.isEmpty());

    // The two lists get opposite flags and different files, so values read from or written to the
    // wrong list cannot match by chance.
    const XmlExportSettings offers{QStringLiteral("/tmp/n.xml"), QStringLiteral("/usr/bin/prog"),
                                   true, false};
    const XmlExportSettings addresses{QStringLiteral("/tmp/a.xml"), QString(), false, true};
    SaveXmlExportSettings(XmlExportModule::Offers, offers);
    SaveXmlExportSettings(XmlExportModule::Addresses, addresses);
    // Each list has four consecutive numbers for file, program, startProgram and fileAsParameter:
    // 34 to 37 for offers, 40 to 43 for addresses. True is stored as "-1" and false as "0".
    // Changing the numbers or these texts would make values already stored unreadable.
    const QList<std::pair<int, QString>> stored = {
        {34, QStringLiteral("/tmp/n.xml")}, {35, QStringLiteral("/usr/bin/prog")},
        {36, QStringLiteral("-1")},         {37, QStringLiteral("0")},
        {40, QStringLiteral("/tmp/a.xml")}, {41, QString()},
        {42, QStringLiteral("0")},          {43, QStringLiteral("-1")}};
    for (const auto& [number, value] : stored)
        EXPECT_EQ(FirmProfileValue(ProfileMode::Load, number), value) << number;
    const XmlExportSettings back = LoadXmlExportSettings(XmlExportModule::Addresses);
    EXPECT_EQ(back.file, addresses.file);
    EXPECT_FALSE(back.startProgram);
    EXPECT_TRUE(back.fileAsParameter);
}

TEST_F(XmlExportTest, TheOutsideProgramGetsTheFileAsItsOneArgumentWhenAsked)
{
    // The last case asks for the parameter but not for the start, and nothing may be started then.
    const struct {
        bool start;
        bool parameter;
        QList<QPair<QString, QStringList>> started;
    } cases[] = {
        {true, true, {{QStringLiteral("/opt/ucetni/import"), {QStringLiteral("out/my file.xml")}}}},
        {true, false, {{QStringLiteral("/opt/ucetni/import"), {}}}},
        {false, true, {}},
    };
    for (const auto& c : cases) {
        // The list would otherwise still hold the programs of the cases before.
        ui.startedPrograms.clear();
        // The spaces around both values must be gone in the recorded call, while the one inside
        // "out/my file.xml" stays and does not split the argument in two.
        FinishXmlExport(XmlExportModule::Offers,
                        {QStringLiteral(" out/my file.xml "),
                         QStringLiteral(" /opt/ucetni/import "), c.start, c.parameter});
        EXPECT_EQ(ui.startedPrograms, c.started);
        EXPECT_EQ(LoadXmlExportSettings(XmlExportModule::Offers).startProgram, c.start);
    }
    EXPECT_TRUE(ui.messages.isEmpty());

    // A program that cannot be started is said so; the values are still written.
    ui.shellResult = Ui::ShellResult::NotFound;
    FinishXmlExport(XmlExportModule::Addresses,
                    {QStringLiteral("/tmp/a.xml"), QStringLiteral("/nic"), true, false});
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{QStringLiteral("Externí program \"/nic\" se nepodařilo spustit.")});
    // The values are stored whether or not the program starts, so the user finds them again in the
    // dialog.
    EXPECT_EQ(LoadXmlExportSettings(XmlExportModule::Addresses).file, QStringLiteral("/tmp/a.xml"));
}
