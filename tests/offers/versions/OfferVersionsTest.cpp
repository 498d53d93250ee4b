// Versions of one offer: making, listing, opening, printing and deleting them,
// and the upgrade that makes every existing offer its version 1.
#include "offers/OfferCard.h"
#include "printing/OfferPrintData.h"
#include "printing/XmlExport.h"
#include "store/Columns.h"
#include "store/DatabaseVersion.h"
#include "store/Schema.h"
#include "tests/offers/versions/VersionsFixture.h"
#include "tests/support/TestDatabase.h"

#include <QFile>

namespace {

using Line = VersionsFixture::Line;
using Kind = Ui::MessageKind;

const Line kCamera{21, 1000, 210, 800, 1, false, false, QStringLiteral("Kamera")};
const Line kRecorder{21, 300, 63, 250, 1, true, false, QStringLiteral("Záznamník")};

struct OfferVersions : VersionsFixture {
    qint64 id = 0;
    void SetUp() override
    {
        VersionsFixture::SetUp();
        id = offerWith(QStringLiteral("NB00011"), {kCamera, kRecorder}, 1);
        offerWith(QStringLiteral("NB00012"), {kCamera}, 0);
    }
    QStringList itemNames(const QString& sql)
    {
        const Dataset ds = firm().query(sql);
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, QStringLiteral("Popis")) + u'|' +
                       (ds.boolean(r, QStringLiteral("Volitelna")) ? u'V' : u'-');
        out.sort();
        return out;
    }
};

TEST_F(OfferVersions, ANewVersionKeepsTheSentOfferAndGoesOnAsTheNext)
{
    const NewVersionOutcome made = MakeNewOfferVersion(id, 1, VersionLock::Take);
    ASSERT_EQ(made.result, NewVersionResult::Made);
    EXPECT_EQ(made.version, 2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'\n').toStdString();

    // The sent offer, exactly as it was, with its items and their marks.
    const Dataset earlier = readEarlierVersions(id);
    ASSERT_EQ(earlier.rowCount(), 1);
    EXPECT_EQ(earlier.integer(0, QStringLiteral("Verze")), 1);
    EXPECT_EQ(earlier.integer(0, QStringLiteral("CisloNab")), id);
    EXPECT_EQ(earlier.text(0, QStringLiteral("Doklad")), QStringLiteral("NB00011"));
    EXPECT_EQ(earlier.integer(0, QStringLiteral("IDStav")), 1);
    EXPECT_DOUBLE_EQ(earlier.number(0, QStringLiteral("Celkem")), 1210);
    EXPECT_EQ(fromOleDate(earlier.number(0, QStringLiteral("DatVystaveni"))).date(),
              QDate(2026, 11, 2));
    const QString earlierId = QString::number(earlier.integer(0, QStringLiteral("ID")));
    EXPECT_EQ(
        itemNames(QStringLiteral("SELECT * FROM NabPolozkyVerze WHERE CisloVerze = ") + earlierId),
        (QStringList{"Kamera|-", "Záznamník|V"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NabPolozkyVerze WHERE CisloNab = ") +
                    QString::number(id)),
              2);

    // The offer's own row goes on: one row per Doklad, the next number, "korekce".
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky WHERE Doklad = 'NB00011'"), 1);
    const Dataset current = offerRow(id);
    EXPECT_EQ(offerVersionOf(current, 0), 2);
    EXPECT_EQ(current.integer(0, QStringLiteral("IDStav")), 2);
    EXPECT_EQ(fromOleDate(current.number(0, QStringLiteral("DatVystaveni"))).date(),
              QDate::currentDate());
    EXPECT_TRUE(current.isNull(0, current.fieldIndex(QStringLiteral("DatVyrizeni"))));
    EXPECT_EQ(current.integer(0, QStringLiteral("UpravID")), 3);
    EXPECT_EQ(itemNames(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = ") +
                        QString::number(id)),
              (QStringList{"Kamera|-", "Záznamník|V"}));

    // A workstation that still shows version 1 is told and changes nothing.
    const NewVersionOutcome stale = MakeNewOfferVersion(id, 1, VersionLock::Take);
    EXPECT_EQ(stale.result, NewVersionResult::Changed);
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{QString::fromUtf8(kVersionChanged).arg("NB00011").arg(2)});
    EXPECT_EQ(readEarlierVersions(id).rowCount(), 1);
    EXPECT_EQ(offerVersionOf(offerRow(id), 0), 2);

    // The next one from version 2.
    EXPECT_EQ(MakeNewOfferVersion(id, 2, VersionLock::Take).version, 3);
    const QList<OfferVersionEntry> versions = listOfferVersions(id);
    ASSERT_EQ(versions.size(), 3);
    EXPECT_EQ(versions[0].version, 1);
    EXPECT_EQ(versions[0].state, 1);
    EXPECT_FALSE(versions[0].current);
    EXPECT_EQ(versions[1].version, 2);
    EXPECT_EQ(versions[1].state, 2);
    EXPECT_TRUE(versions[2].current);
    EXPECT_EQ(versions[2].id, id);
    EXPECT_DOUBLE_EQ(versions[2].gross, 1210);
}

TEST_F(OfferVersions, TheCardMakesANewVersionOfTheStoredOfferWithWhatWasTyped)
{
    OfferCard card;
    listOn(id);
    ASSERT_EQ(card.open(CardMode::Edit), 0);
    ASSERT_TRUE(card.holdsLock());
    card.header().popis = QStringLiteral("Varianta bez záznamníku");
    EXPECT_EQ(card.makeNewVersion(), 0);
    EXPECT_EQ(card.version(), 2);
    EXPECT_EQ(card.header().idStav, 2);
    EXPECT_EQ(card.header().datVystaveni, QDate::currentDate());
    // What was typed belongs to the new version; the stored offer became version 1.
    ASSERT_EQ(card.save(), 0);
    card.close(true);
    EXPECT_EQ(offerRow(id).text(0, QStringLiteral("Popis")),
              QStringLiteral("Varianta bez záznamníku"));
    EXPECT_EQ(readEarlierVersions(id).text(0, QStringLiteral("Popis")),
              QStringLiteral("Kamery NB00011"));
    EXPECT_EQ(offerVersionOf(offerRow(id), 0), 2);

    // A new offer and a copy are version 1 and have no "Nová verze".
    OfferCard copy;
    listOn(id);
    ASSERT_EQ(copy.open(CardMode::Copy), 0);
    EXPECT_EQ(copy.version(), 1);
    EXPECT_EQ(copy.makeNewVersion(), -1);
    EXPECT_EQ(readEarlierVersions(id).rowCount(), 1);
    copy.close(false);
}

TEST_F(OfferVersions, AnEarlierVersionOpensReadOnlyAndPrintsAsItWas)
{
    ASSERT_EQ(MakeNewOfferVersion(id, 1, VersionLock::Take).result, NewVersionResult::Made);
    // The new version is changed afterwards: the earlier one keeps what was sent.
    firm().execute(QStringLiteral("UPDATE NabPolozky SET Popis = 'Kamera 4K' WHERE CisloNab = ") +
                   QString::number(id) + QStringLiteral(" AND Popis = 'Kamera'"));
    const qint64 versionId = readEarlierVersions(id).integer(0, QStringLiteral("ID"));

    OfferCard card;
    ASSERT_EQ(card.openEarlierVersion(versionId), 0);
    EXPECT_FALSE(card.canSave());
    EXPECT_FALSE(card.holdsLock());
    EXPECT_TRUE(card.isEarlierVersion());
    EXPECT_EQ(card.version(), 1);
    EXPECT_EQ(card.offerId(), id);
    EXPECT_EQ(card.header().doklad, QStringLiteral("NB00011"));
    EXPECT_EQ(card.header().idStav, 1);
    EXPECT_TRUE(card.caption().endsWith(QStringLiteral("verze 1 (dřívější verze, jen pro čtení)")));
    QStringList names;
    for (int r = 0; r < card.items().rowCount(); ++r)
        names << card.items().text(r, QStringLiteral("Popis"));
    EXPECT_EQ(names, (QStringList{"Kamera", "Záznamník"}));
    EXPECT_DOUBLE_EQ(card.totals().celkem, 1210);
    EXPECT_EQ(card.save(), -1);
    EXPECT_EQ(card.openEarlierVersion(versionId + 100), -1);

    // Printed: the earlier version with its number and version, its own items.
    OfferPrintTables tables;
    ASSERT_EQ(FillOfferPrintData(readOfferVersion(QStringLiteral("nb00011"), 1), 0, tables), 0);
    EXPECT_EQ(tables.header.text(0, QStringLiteral("DokladVerze")),
              QStringLiteral("NB00011 / verze 1"));
    EXPECT_EQ(tables.header.integer(0, QStringLiteral("Verze")), 1);
    ASSERT_EQ(tables.items.rowCount(), 1);
    EXPECT_EQ(tables.items.text(0, QStringLiteral("Popis")), QStringLiteral("Kamera"));
    ASSERT_EQ(tables.optional.rowCount(), 1);
    EXPECT_EQ(tables.optional.text(0, QStringLiteral("Popis")), QStringLiteral("Záznamník"));
    // The current one, and an offer with one version only.
    ASSERT_EQ(FillOfferPrintData(readOfferVersion(QStringLiteral("NB00011"), 0), 0, tables), 0);
    EXPECT_EQ(tables.header.text(0, QStringLiteral("DokladVerze")),
              QStringLiteral("NB00011 / verze 2"));
    EXPECT_EQ(tables.items.text(0, QStringLiteral("Popis")), QStringLiteral("Kamera 4K"));
    ASSERT_EQ(FillOfferPrintData(readOfferVersion(QStringLiteral("NB00012"), 0), 0, tables), 0);
    EXPECT_EQ(tables.header.text(0, QStringLiteral("DokladVerze")), QStringLiteral("NB00012"));
    EXPECT_TRUE(readOfferVersion(QStringLiteral("NB00011"), 7).isEmpty());
    EXPECT_EQ(missingOfferVersionText(QStringLiteral("NB00011"), 7),
              QStringLiteral("Nabídka NB00011 nemá verzi 7."));
    EXPECT_EQ(missingOfferVersionText(QStringLiteral("NB00099"), 0),
              QStringLiteral("Nabídka NB00099 neexistuje."));

    // The print window's file name and the mail subject follow the printed version.
    listOn(id);
    EXPECT_EQ(printedOfferFileStem(), QStringLiteral("NB00011-v2"));
    EXPECT_EQ(printedOfferNumber(), QStringLiteral("NB00011 / verze 2"));
    {
        const EarlierVersionPrint printing(versionId);
        EXPECT_EQ(printedOfferFileStem(), QStringLiteral("NB00011-v1"));
        ASSERT_EQ(FillOfferPrintData(), 0);
        EXPECT_EQ(offerPrintTables().items.text(0, QStringLiteral("Popis")),
                  QStringLiteral("Kamera"));
    }
    EXPECT_EQ(EarlierVersionPrint::row(), nullptr);
    OfferList::query().locate(QStringLiteral("Doklad"), QStringLiteral("NB00012"));
    EXPECT_EQ(printedOfferFileStem(), QStringLiteral("NB00012"));

    // The XML carries the version as an added element.
    OfferPrintTables xmlTables;
    ASSERT_EQ(FillOfferPrintData(readOfferVersion(QStringLiteral("NB00011"), 1), 0, xmlTables), 0);
    const QByteArray xml = OffersXml({&xmlTables}, QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    EXPECT_TRUE(xml.contains("<Verze>1</Verze>"));
    EXPECT_TRUE(xml.contains("<DokladVerze>NB00011 / verze 1</DokladVerze>"));
}

TEST_F(OfferVersions, DeletingAnOfferWithVersionsAsksForAllOfThem)
{
    ASSERT_EQ(MakeNewOfferVersion(id, 1, VersionLock::Take).result, NewVersionResult::Made);
    listOn(id);

    // No to the versions question: nothing is deleted, the usual question not asked.
    ui.confirmAnswers.enqueue(false);
    EXPECT_EQ(offerList().deleteOffers(), RecordList::NotDeleted);
    EXPECT_EQ(ui.texts(Kind::Confirmation),
              QStringList{QString::fromUtf8(kAskDeleteAllVersions).arg("NB00011").arg(2)});
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabidkyVerze"), 1);

    ui.clear();
    ui.confirmAnswers << true << true;
    EXPECT_EQ(offerList().deleteOffers(), RecordList::Deleted);
    EXPECT_EQ(ui.texts(Kind::Confirmation).size(), 2);
    const QString owner = QString::number(id);
    for (const char* table : {"Nabidky", "NabPolozky", "NabidkyVerze", "NabPolozkyVerze"}) {
        const QString key = QLatin1String(table) == QLatin1String("Nabidky")
                                ? QStringLiteral(" WHERE ID = ")
                                : QStringLiteral(" WHERE CisloNab = ");
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table) + key + owner), 0)
            << table;
    }
    // The other offer and its items stay.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nabidky WHERE Doklad = 'NB00012'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabPolozky"), 1);

    // An offer of one version asks only the usual question.
    ui.clear();
    OfferList::query().first();
    ui.confirmAnswers << true;
    EXPECT_EQ(offerList().deleteOffers(), RecordList::Deleted);
    EXPECT_EQ(ui.texts(Kind::Confirmation), QStringList{QString::fromUtf8(kAskDeleteOffer)});
}

// A firm of the previous release (version 6) made here: its offers become
// version 1, its items not optional, and the tables of the earlier versions exist.
TEST_F(FirmDatabaseFixture, UpgradeMakesEveryOfferItsVersionOne)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the upgrade probes the database file's .ldb for other users and reopens "
                        "the file by its path";
    firm.close();
    QFile::remove(app().firmDatabasePath());
    QString location;
    {
        Connection old;
        location = openNewTestDatabase(old, app().firmDatabasePath());
        createFirmSchema(old, 6);
        EXPECT_FALSE(old.hasColumn(QStringLiteral("Nabidky"), QStringLiteral("Verze")));
        EXPECT_FALSE(old.tables().contains(QStringLiteral("NabidkyVerze"), Qt::CaseInsensitive));
        old.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, IDStav, Celkem) VALUES "
                                   "('NB00001', 1, 121)"));
        old.execute(QStringLiteral("INSERT INTO NabPolozky (CisloNab, Popis, SazbaDPH, PCBDPHPOL, "
                                   "VyseDPHPol, PCSDPHPOL) VALUES (1, 'Kabel', 21, 100, 21, 121)"));
    }
    openTestDatabase(firm, location);
    ASSERT_EQ(CheckFirmVersion(), 0);
    EXPECT_EQ(readDatabaseVersion(firm), 7);
    const Dataset offers = firm.query(QStringLiteral("SELECT * FROM Nabidky"));
    EXPECT_EQ(offers.integer(0, QStringLiteral("Verze")), 1);
    const Dataset items = firm.query(QStringLiteral("SELECT * FROM NabPolozky"));
    EXPECT_FALSE(items.isNull(0, items.fieldIndex(QStringLiteral("Volitelna"))));
    EXPECT_FALSE(items.boolean(0, QStringLiteral("Volitelna")));
    EXPECT_TRUE(firm.hasColumn(QStringLiteral("NabidkyVerze"), QStringLiteral("CisloNab")));
    EXPECT_TRUE(firm.hasColumn(QStringLiteral("NabPolozkyVerze"), QStringLiteral("CisloVerze")));

    // The upgraded offer gets its next version like any other.
    const NewVersionOutcome made =
        MakeNewOfferVersion(offers.integer(0, Col::ID), 0, VersionLock::Take);
    EXPECT_EQ(made.version, 2);
    EXPECT_EQ(firm.scalar(QStringLiteral("SELECT Volitelna FROM NabPolozkyVerze")).toInt(), 0);

    // A database of the next version is refused by this program, untouched: so is
    // this one by the previous release, and its versions are not lost.
    firm.execute(QStringLiteral("UPDATE Verze SET VerID = 8"));
    EXPECT_NE(CheckFirmVersion(), 0);
    EXPECT_TRUE(ui.sawContaining(QStringLiteral("(IDDB 8, IDPRG 7)")));
    EXPECT_EQ(firm.scalar(QStringLiteral("SELECT COUNT(*) FROM NabidkyVerze")).toInt(), 1);
}

} // namespace
