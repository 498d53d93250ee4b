// tarvel-cli's offer versions: offers [--all-versions], new-version, and
// --offer-version of print and export-xml, on the demonstration firm.
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Trimming comes before the split, so the newline that ends the output adds no line. Blank lines
// in between are dropped as well, so the size of the list counts real rows and an empty output
// gives an empty list.
QStringList linesOf(const CliResult& r)
{
    return r.out.trimmed().split(u'\n', Qt::SkipEmptyParts);
}

// A file that cannot be opened gives an empty array, so a missing export shows up as a failed
// contains() in the test.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(VersionCli, NewVersionListPrintAndExport)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the command line works on the data folder's firm file here";
    TempFolder tmp;
    const QString data = tmp.file(QStringLiteral("data"));
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    // Each call appends its command to this prefix; operator+ builds a new list, so the prefix
    // stays the same from call to call.
    const QStringList firm{"--data", data, "--firm", "DEMO"};

    const CliResult before = runCli(firm + QStringList{"offers"});
    ASSERT_EQ(before.code, 0) << before.err.toStdString();
    const QStringList offers = linesOf(before);
    // Two offers are the minimum here: the first gets the new version, and the rest have to prove
    // later that they were left alone.
    ASSERT_GE(offers.size(), 2);
    const QStringList first = offers[0].split(u'\t');
    ASSERT_EQ(first.size(), 5) << offers[0].toStdString();
    const QString doklad = first[0];
    // Version 1 is the starting point for every number below: new-version must answer 2, and
    // --expect-version 1 is out of date after that.
    EXPECT_EQ(first[1], QStringLiteral("1"));

    const CliResult made = runCli(firm + QStringList{"new-version", "--offer", doklad});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_EQ(made.out.trimmed(), QStringLiteral("2"));
    // A script that still expects version 1 is told.
    const CliResult stale =
        runCli(firm + QStringList{"new-version", "--offer", doklad, "--expect-version", "1"});
    EXPECT_EQ(stale.code, 1);
    EXPECT_TRUE(stale.err.contains(QStringLiteral("má mezitím novější verzi 2")))
        << stale.err.toStdString();
    EXPECT_EQ(runCli(firm + QStringList{"new-version", "--offer", "NB99999"}).code, 1);
    // Exit code 1 means a well-formed command was refused, as for the stale version and the
    // unknown offer; 2 means the command line itself is wrong, here without --offer.
    EXPECT_EQ(runCli(firm + QStringList{"new-version"}).code, 2);

    // The current versions: the same offers, this one at version 2 in "korekce",
    // its totals unchanged; with --all-versions version 1 before it.
    const QStringList after = linesOf(runCli(firm + QStringList{"offers"}));
    // This also shows that the refused calls created nothing: a version made by the stale one
    // would put 3 in the row below.
    ASSERT_EQ(after.size(), offers.size());
    EXPECT_EQ(after[0], QStringList({doklad, "2", "2", first[3], first[4]}).join(u'\t'));
    EXPECT_EQ(after.mid(1), offers.mid(1));
    const QStringList all = linesOf(runCli(firm + QStringList{"offers", "--all-versions"}));
    ASSERT_EQ(all.size(), offers.size() + 1);
    EXPECT_EQ(all[0], offers[0]);
    EXPECT_EQ(all[1], after[0]);

    // Print and export either version; a version that does not exist is refused.
    const QString pdf = tmp.file(QStringLiteral("v1.pdf"));
    const CliResult printed =
        runCli(firm + QStringList{"print", "--module", "1", "--report", "_NABKSP", "--offer",
                                  doklad, "--offer-version", "1", "--pdf", pdf});
    ASSERT_EQ(printed.code, 0) << printed.err.toStdString();
    // Only a rough check that a real document was written; the content of the PDF is not read.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    const CliResult missing = runCli(
        firm + QStringList{"print", "--module", "1", "--report", "_NABKSP", "--offer", doklad,
                           "--offer-version", "5", "--pdf", tmp.file(QStringLiteral("v5.pdf"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("nemá verzi 5"))) << missing.err.toStdString();

    const QString v1 = tmp.file(QStringLiteral("v1.xml"));
    ASSERT_EQ(runCli(firm + QStringList{"export-xml", "offers", "--out", v1, "--offer", doklad,
                                        "--offer-version", "1"})
                  .code,
              0);
    // Version 1 is no longer the current one, so this value can only come from --offer-version.
    EXPECT_TRUE(fileBytes(v1).contains("<Verze>1</Verze>"));
    // The closing "<" is part of the searched text, so "verze 1" cannot be matched by a longer
    // number such as 10.
    EXPECT_TRUE(
        fileBytes(v1).contains(QByteArray("<DokladVerze>" + doklad.toLatin1() + " / verze 1<")));
    const QString current = tmp.file(QStringLiteral("current.xml"));
    ASSERT_EQ(
        runCli(firm + QStringList{"export-xml", "offers", "--out", current, "--offer", doklad})
            .code,
        0);
    EXPECT_TRUE(fileBytes(current).contains("<Verze>2</Verze>"));
    // A version that is not a number is a usage error with code 2, while the well-formed but
    // absent version 5 gave 1 above.
    EXPECT_EQ(runCli(firm + QStringList{"export-xml", "offers", "--out", current, "--offer", doklad,
                                        "--offer-version", "x"})
                  .code,
              2);
}

} // namespace
