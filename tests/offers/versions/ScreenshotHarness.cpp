// Not a test of its own: shows the offer card of an offer in its version 2 with an
// optional item, and the versions window, and captures the screen for the
// documentation; also prints the offer with the report "Nabídka standardní" into
// offer-version.pdf in the same folder (rendered with pdftoppm for docs/reports/).
// Run under Xvfb:
//   TARVEL_SHOT_DIR=docs/screenshots QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1366x768x24"
//     build/tests/test_offers_versions --gtest_also_run_disabled_tests
//     --gtest_filter='VersionsFixture.DISABLED_Screenshots' (one command line)
#include "offers/OfferCard.h"
#include "offers/ui/TfrmNabidkaKart.h"
#include "offers/ui/TfrmVerzeNab.h"
#include "printing/PrintJob.h"
#include "printing/ReportEngine.h"
#include "store/GridLayout.h"
#include "tests/offers/versions/VersionsFixture.h"

#include <QProcess>
#include <QTabWidget>
#include <QTest>

namespace {

void captureScreen(const QString& file)
{
    QTest::qWait(1200);
    EXPECT_EQ(QProcess::execute(QStringLiteral("import"),
                                {QStringLiteral("-window"), QStringLiteral("root"), file}),
              0);
}

TEST_F(VersionsFixture, DISABLED_Screenshots)
{
    const QString folder = qEnvironmentVariable("TARVEL_SHOT_DIR");
    ASSERT_FALSE(folder.isEmpty());
    firmSettings().name = QStringLiteral("Bezpečnostní systémy Novák s.r.o.");
    firmSettings().street = QStringLiteral("Palackého 5");
    firmSettings().postalCode = QStringLiteral("612 00");
    firmSettings().place = QStringLiteral("Brno");
    firmSettings().ico = QStringLiteral("12345678");
    firmSettings().dic = QStringLiteral("CZ12345678");
    firmSettings().phone = QStringLiteral("+420 541 000 111");
    firmSettings().email = QStringLiteral("obchod@novak-bs.cz");
    const qint64 id = offerWith(
        QStringLiteral("NB00011"),
        {{21, 24900, 5229, 18000, 3, false, false, QStringLiteral("Kamera IP 4 Mpx")},
         {12, 6000, 720, 0, 8, false, false, QStringLiteral("Montáž a zapojení")},
         {21, 9800, 2058, 7100, 1, true, false, QStringLiteral("Záznamník NVR 8 kanálů")}},
        1);
    firm().execute(QStringLiteral("UPDATE Nabidky SET AdrUlice = 'Husova 12', AdrPsc = '60200', "
                                  "AdrMisto = 'Brno', AdrKontakt = 'Ing. Petr Dvořák', Nadpis = "
                                  "'Nabídka kamerového systému' WHERE ID = ") +
                   QString::number(id));
    ASSERT_EQ(MakeNewOfferVersion(id, 1, VersionLock::Take).result, NewVersionResult::Made);
    // The item grid with the optional column among the first.
    firmProfile().offerItems.build({{QStringLiteral("Popis"), 240},
                                    {QStringLiteral("Volitelna"), 70},
                                    {QStringLiteral("PocetMJ"), 60},
                                    {QStringLiteral("MJ"), 40},
                                    {QStringLiteral("PCBDPHMJ"), 110},
                                    {QStringLiteral("PCBDPHPOL"), 110},
                                    {QStringLiteral("PCSDPHPOL"), 110},
                                    {QStringLiteral("SazbaDPH"), 48}},
                                   QStringLiteral("PORADI"));

    listOn(id);
    OfferCard card;
    ASSERT_EQ(card.open(CardMode::Edit), 0);
    {
        TfrmNabidkaKart window(card);
        window.move(0, 0);
        window.show();
        captureScreen(folder + QStringLiteral("/offer-card-version.png"));
        window.hide();
    }
    card.close(false);

    TfrmVerzeNab versions(id);
    versions.move(40, 40);
    versions.show();
    captureScreen(folder + QStringLiteral("/offer-versions-window.png"));
    versions.hide();

    // The printed offer: its number with the version, the optional section.
    listOn(id);
    ReportEngine engine;
    ASSERT_TRUE(engine.load(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/_NABKSP.PTS")));
    engine.setReportName(QStringLiteral("Nabídka standardní"));
    BindPrintData(engine, 1, 1);
    EXPECT_GE(engine.layout(), 1);
    QString error;
    EXPECT_TRUE(engine.writePdf(folder + QStringLiteral("/offer-version.pdf"), &error))
        << error.toStdString();
}

} // namespace
