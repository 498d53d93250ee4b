// tarvel-cli print: the program's reports of the demonstration firm to PDF, and
// the failures (missing report file, unknown offer) with exit code 1.
#include "store/Connection.h"
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

} // namespace

// Runs the print command from end to end and checks the PDF on disk, the "pages:" line, the exit
// code and the error text. One offer with one item is inserted and the connection closed before
// the first print; all the runs then share that data folder. The order matters: the _ADRSZ report
// file is deleted only after the case that prints it, and the report cannot be printed in this
// test afterwards. The paths used for failing prints differ from those of the successful ones, so
// a PDF found there could only come from a failure.
TEST(PrintCli, PrintsTheDemoFirmsReportsAndFailsClearly)
{
    TempFolder tmp;
    const QString data = tmp.file(QStringLiteral("data"));
    ASSERT_EQ(runCli({QStringLiteral("--data"), data, QStringLiteral("init")}).code, 0);
    {
        Connection demo;
        demo.open(data + QStringLiteral("/DEMO.MDB"));
        demo.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, AdrNazev, SazDPHZakl, "
                                    "SazDPHSniz, Celkem) VALUES ('NB00001', 'Zkouška', "
                                    "'Odběratel', 21, 12, 121)"));
        // Read before the item is inserted, because that insert would replace the value of
        // @@IDENTITY, and the item needs the ID of the offer in CisloNab.
        const qint64 id = demo.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        // The amounts agree with the offer: 100 without VAT plus 21 at 21 % makes 121, the offer's
        // Celkem.
        demo.execute(
            QStringLiteral("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, SazbaDPH, "
                           "PCBDPHPOL, VyseDPHPol, PCSDPHPOL) VALUES (:N, 1, 'A', 21, 100, "
                           "21, 121)"),
            {{QStringLiteral("N"), id}});
        demo.close();
    }
    const QStringList base = {QStringLiteral("--data"), data, QStringLiteral("--firm"),
                              QStringLiteral("DEMO"), QStringLiteral("print")};
    // Each case has its own file name, since they all write into one temporary folder and a PDF
    // from an earlier case must not satisfy a later one.
    struct Case {
        QStringList args;
        const char* pdf;
    };
    // The reports are asked for in upper and lower case, so finding the report file must not
    // depend on the case typed. Only the _NABKSP cases name an offer.
    const Case cases[] = {
        {{"--module", "1", "--report", "_NABKSP", "--offer", "NB00001"}, "nab.pdf"},
        {{"--module", "1", "--report", "_nabsz"}, "sz.pdf"},
        // The report's file name with its extension names the same report.
        {{"--module", "1", "--report", "_NABKSP.PTS", "--offer", "NB00001"}, "nab-ext.pdf"},
        {{"--module", "1", "--report", "_nabsz.pts"}, "sz-ext.pdf"},
        {{"--module", "4", "--report", "_ADRSZ"}, "adr.pdf"},
    };
    for (const Case& c : cases) {
        const QString pdf = tmp.file(QString::fromLatin1(c.pdf));
        const CliResult r = runCli(base + c.args + QStringList{QStringLiteral("--pdf"), pdf});
        EXPECT_EQ(r.code, 0) << c.pdf << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("pages: "))) << r.out.toStdString();
        QFile f(pdf);
        // Stops the test if the file is missing, as there would be nothing to read the signature
        // from.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.pdf;
        EXPECT_TRUE(f.read(4) == "%PDF") << c.pdf;
    }

    const CliResult missing =
        runCli(base + QStringList{"--module", "4", "--report", "MOJE", "--pdf",
                                  tmp.file(QStringLiteral("x.pdf"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("MOJE.PTS nebyl nalezen !")))
        << missing.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("x.pdf"))));
    // A user's report is not the program's own because its name starts with "_":
    // reinstalling the program would not bring it back.
    const CliResult user = runCli(base + QStringList{"--module", "4", "--report", "_MOJE", "--pdf",
                                                     tmp.file(QStringLiteral("x.pdf"))});
    EXPECT_EQ(user.code, 1);
    // Both halves are needed: the message names the file, and it does not advise reinstalling.
    EXPECT_TRUE(user.err.contains(QStringLiteral("_MOJE.PTS nebyl nalezen !")) &&
                !user.err.contains(QStringLiteral("reinstalaci")))
        << user.err.toStdString();
    // The program's own report, gone from the print folder: reinstalling brings it back.
    ASSERT_TRUE(QFile::remove(data + QStringLiteral("/PRINT/_ADRSZ.PTS")));
    const CliResult program =
        runCli(base + QStringList{"--module", "4", "--report", "_ADRSZ", "--pdf",
                                  tmp.file(QStringLiteral("x.pdf"))});
    EXPECT_EQ(program.code, 1);
    // The name begins with "_" just as _MOJE does, yet here the advice must appear, so the
    // underscore alone cannot be what decides.
    EXPECT_TRUE(program.err.contains(QStringLiteral("_ADRSZ.PTS nebyl nalezen !")) &&
                program.err.contains(QStringLiteral("reinstalaci")))
        << program.err.toStdString();

    // A full disk: no "pages:", no partial PDF, the reason and exit code 1.
    const QString full = tmp.file(QStringLiteral("plny-disk.pdf"));
    // The limit is 8192 bytes. The same report of the same offer printed without trouble in the
    // first case above, so the failure comes from the limit. This holds as long as the PDF is
    // larger than that; a much smaller one would fit and the test would fail.
    const CliResult diskFull = runCli(base + QStringList{"--module", "1", "--report", "_NABKSP",
                                                         "--offer", "NB00001", "--pdf", full},
                                      8 << 10);
    EXPECT_EQ(diskFull.code, 1);
    EXPECT_FALSE(diskFull.out.contains(QStringLiteral("pages:"))) << diskFull.out.toStdString();
    EXPECT_TRUE(diskFull.err.contains(QStringLiteral("nelze zapsat")))
        << diskFull.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(full));

    const CliResult noOffer =
        runCli(base + QStringList{"--module", "1", "--report", "_NABK", "--offer", "NB09999",
                                  "--pdf", tmp.file(QStringLiteral("y.pdf"))});
    EXPECT_EQ(noOffer.code, 1);
    // The number asked for must appear in the message, so that the user can see which offer was
    // not found.
    EXPECT_TRUE(noOffer.err.contains(QStringLiteral("NB09999"))) << noOffer.err.toStdString();
}
