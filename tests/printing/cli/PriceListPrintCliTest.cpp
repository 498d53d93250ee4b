// tarvel-cli print --module 2|3: the price list of the demonstration firm from its
// named setting, from a settings file, for one sheet, and the refusals of bad
// options with exit code 1.
#include "store/Connection.h"
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Prints the price list to PDF by running the command and judges each run by its exit code, error
// text and page count. A run is condensed into a PagesResult, where -1 pages means that no count
// was reported. The settings files and the sheet ID are prepared first, because both the
// successful prints and the refusals draw on them. Page counts are compared with one another
// instead of with fixed numbers, so they do not depend on the exact layout.
struct PagesResult {
    int code;
    int pages;
    QString err;
};

// "pages: " is seven characters long, so "pages: 12" gives 12. Output with any other beginning,
// such as that of init or of a failed print, gives -1, which cannot be mistaken for a real count.
PagesResult runPriceListCli(const QStringList& args)
{
    const CliResult run = runCli(args);
    const QString out = run.out.trimmed();
    return {run.code, out.startsWith(QLatin1String("pages: ")) ? out.mid(7).toInt() : -1, run.err};
}

} // namespace

TEST(PriceListPrintCli, PrintsBySettingsSheetAndGroupsAndRefusesBadOptions)
{
    TempFolder tmp;
    const QString data = tmp.file(QStringLiteral("data"));
    ASSERT_EQ(runPriceListCli({QStringLiteral("--data"), data, QStringLiteral("init")}).code, 0);
    qint64 firstSheet = 0;
    {
        Connection demo;
        demo.open(data + QStringLiteral("/DEMO.MDB"));
        // The ID is read from the data instead of being assumed; the query returns the sheets by
        // Poradi and the scalar takes the first.
        firstSheet =
            demo.scalar(QStringLiteral("SELECT ID FROM Sklady ORDER BY Poradi")).toLongLong();
        demo.close();
    }
    const QString sheet = QString::number(firstSheet);
    const QString allSheets = tmp.file(QStringLiteral("vse.txt"));
    const QString noSheet = tmp.file(QStringLiteral("zadny.txt"));
    // The second file asks for chosen sheets but marks none, which one of the refusals below
    // needs.
    for (const auto& [file, text] : {std::pair{allSheets, "VyberListu=2\r\nDealersky=0"},
                                     std::pair{noSheet, "VyberListu=3\r\nOznacListu=0"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QStringList base = {"--data", data, "--firm", "DEMO", "print"};
    const QString pdf = tmp.file(QStringLiteral("cenik.pdf"));
    // The old PDF goes first, so a file found after the call was written by that call, and its
    // absence after a refusal means something.
    auto print = [&](const QStringList& args) {
        QFile::remove(pdf);
        return runPriceListCli(base + args + QStringList{"--pdf", pdf});
    };

    const PagesResult dealer = print(
        {"--module", "2", "--report", "_CEND4SK", "--settings", "Dealerský ceník (3 hladiny)"});
    EXPECT_EQ(dealer.code, 0) << dealer.err.toStdString();
    EXPECT_GT(dealer.pages, 1);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.read(4), QByteArray("%PDF"));
    // Closed before the next print removes the file, since some platforms do not delete a file
    // that is open.
    out.close();

    // All sheets from a file against the first sheet alone, with and without groups.
    const PagesResult all =
        print({"--module", "3", "--report", "_CEN", "--settings-file", allSheets});
    // "_cen.pts" has to name the same report as "_CEN" above, regardless of case and extension;
    // otherwise the two page counts would not be comparable.
    const PagesResult one =
        print({"--module", "3", "--report", "_cen.pts", "--no-groups", "--sheet", sheet});
    const PagesResult oneGroups =
        print({"--module", "2", "--report", "_CENSK", "--sheet", sheet, "--groups"});
    EXPECT_EQ(all.code, 0) << all.err.toStdString();
    EXPECT_EQ(one.code, 0) << one.err.toStdString();
    EXPECT_EQ(oneGroups.code, 0) << oneGroups.err.toStdString();
    EXPECT_GT(all.pages, one.pages);
    // Equality is allowed because the headings may still fit into the space left on the last page.
    EXPECT_GE(oneGroups.pages, one.pages); // the group headings take room too

    struct Refusal {
        QStringList args;
        const char* message;
    };
    // The group options depend on the report: --no-groups is refused for _CENSK and --groups for
    // _CEN, while the prints above use each with the other report. A sheet ID that is no number
    // and one that matches no sheet have separate messages. Each message is only a part of the
    // expected error text, sometimes just the name of the option.
    const Refusal refusals[] = {
        {{"--module", "2", "--report", "_CENSK", "--settings", "Neexistuje"},
         "Nastavení tisku ceníku \"Neexistuje\" neexistuje."},
        {{"--module", "2", "--report", "_CENSK", "--settings-file", tmp.file("chybi.txt")},
         "nelze přečíst"},
        {{"--module", "2", "--report", "_CENSK", "--sheet", "999999"},
         "List s ID 999999 neexistuje."},
        {{"--module", "2", "--report", "_CENSK", "--sheet", "abc"}, "Neplatné ID listu: abc"},
        {{"--module", "2", "--report", "_CENSK", "--no-groups"}, "--no-groups"},
        {{"--module", "3", "--report", "_CEN", "--groups"}, "--groups"},
        {{"--module", "2", "--report", "_CENSK", "--settings-file", noSheet},
         "Vyberte alespoň jeden list nebo filtr vypněte."},
        {{"--module", "2", "--report", "_CENSK", "--settings", "x", "--settings-file", allSheets},
         "Zadejte buď --settings, nebo --settings-file."},
        {{"--module", "2", "--report", "_NENI"}, "nebyl nalezen"},
    };
    for (const Refusal& r : refusals) {
        const PagesResult result = print(r.args);
        EXPECT_EQ(result.code, 1) << r.args.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(r.message)))
            << r.args.join(' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << r.args.join(' ').toStdString();
    }
    // A value missing at the end of the line.
    const PagesResult missing = runPriceListCli(
        base + QStringList{"--module", "2", "--report", "_CENSK", "--pdf", pdf, "--sheet"});
    // The command was run without the print helper, which would have added --pdf behind --sheet,
    // so that --sheet would no longer stand last without a value.
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Chybí hodnota volby --sheet.")))
        << missing.err.toStdString();
}
