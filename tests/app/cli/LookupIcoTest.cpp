/*
 * Looks up firms by their IČO through the command line, with a local test server answering in
 * place of the public ARES registry. The server maps request paths to prepared answers and counts
 * the requests, which lets the tests tell a failed lookup from one that was never sent. The
 * registry address comes either from the command's option or from a setting stored in the open
 * firm's database.
 */
#include "addressbook/Registry.h"
#include "store/Connection.h"
#include "tests/support/CliRun.h"
#include "tests/support/RegistryTestServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kFirmPath = "/rest/ekonomicke-subjekty/";

TEST(CliLookupIco, PrintsTheFirmInTheCardsFieldsAndFailsWithTheMessage)
{
    RegistryTestServer server;
    // Registered under eight digits while the command below is given seven, so the lookup succeeds
    // only if the number is padded with a leading zero.
    server.setFile(kFirmPath + "06123457", "addressbook/registry/answers/firm-village.json");
    server.setFile(kFirmPath + "74011227", "addressbook/registry/answers/firm-no-dic.json");
    const CliResult village = runCli({"lookup-ico", "6123457", "--registry", server.base()});
    ASSERT_EQ(village.code, 0) << village.err.toStdString();
    EXPECT_EQ(village.out.toStdString(), "Nazev\tZemědělské družstvo Lhota\n"
                                         "Ulice\tDolní Lhota 15\n"
                                         "Psc\t533 01\n"
                                         "Misto\tLhota\n"
                                         "Stat\tČeská republika\n"
                                         "ICO\t06123457\n"
                                         "DIC\tCZ06123457\n");
    const CliResult noDic = runCli({"lookup-ico", "74011227", "--registry", server.base()});
    ASSERT_EQ(noDic.code, 0) << noDic.err.toStdString();
    EXPECT_TRUE(noDic.out.contains("Ulice\tNádražní 230\n"));
    // A firm without a DIC still gets its line, with nothing after the tab, so the set of printed
    // fields stays the same.
    EXPECT_TRUE(noDic.out.endsWith("DIC\t\n"));

    // The server has no answer for this number, and the output must stay empty when the lookup
    // fails.
    const CliResult missing = runCli({"lookup-ico", "25348710", "--registry", server.base()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.contains("Firma s IČO 25348710 nebyla v registru ARES nalezena."))
        << missing.err.toStdString();

    // Replaces the earlier good answer with JSON cut off in the middle but still sent with status
    // 200, so only the parsing can fail.
    server.set(kFirmPath + "74011227", {200, "{\"ico\": \"7401"});
    const CliResult garbage = runCli({"lookup-ico", "74011227", "--registry", server.base()});
    EXPECT_EQ(garbage.code, 1);
    EXPECT_TRUE(garbage.err.contains("nerozumí")) << garbage.err.toStdString();

    // Usage errors: no number, two numbers, and an option without its value.
    EXPECT_EQ(runCli({"lookup-ico"}).code, 2);
    EXPECT_EQ(runCli({"lookup-ico", "1", "2", "--registry", server.base()}).code, 2);
    EXPECT_EQ(runCli({"lookup-ico", "6123457", "--registry"}).code, 2);
    // The village, the firm without DIC, the missing firm and the garbled answer make 4; the three
    // usage errors sent nothing.
    EXPECT_EQ(server.requests().size(), 4);
}

// Without --registry the open firm's setting names the registry.
TEST(CliLookupIco, TheFirmsSettingNamesTheRegistry)
{
    RegistryTestServer server;
    server.setFile(kFirmPath + "25348710", "addressbook/registry/answers/firm-street.json");
    TempFolder tmp;
    const QString data = tmp.file("data");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    {
        // The inner block ends this connection before the command opens the same database.
        Connection demo;
        demo.open(data + "/DEMO.MDB");
        ASSERT_TRUE(writeRegistryBase(demo, server.base()));
    }
    const CliResult found = runCli({"--data", data, "--firm", "DEMO", "lookup-ico", "25348710"});
    ASSERT_EQ(found.code, 0) << found.err.toStdString();
    EXPECT_TRUE(found.out.startsWith("Nazev\tDlouhá Elektro s.r.o.\nUlice\tDlouhá 12/5a\n"))
        << found.out.toStdString();
    EXPECT_EQ(server.requests().size(), 1);

    // The data folder does not exist, so no setting can be read. The count stays at 1, which shows
    // that the command gave up before asking a registry.
    const CliResult noFirm = runCli({"--data", tmp.file("nothing"), "lookup-ico", "25348710"});
    EXPECT_EQ(noFirm.code, 1);
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
