/*
 * Runs the command-line program with real arguments and checks its exit code, its output and its
 * error text. Each test creates its own data folder with "init", which also sets up the
 * demonstration firm DEMO, and the later commands of the test build on what the earlier ones
 * stored there. A definition is added from a settings file and then run by name or by ID. The exit
 * code is 0 for success, 1 for a command that failed and 2 for arguments that are refused.
 */
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Opened without text mode, so the bytes reach the file unchanged, CR LF included.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Definitions stored, listed and shown from the command line, and a price list
// imported by one of them into the demonstration firm.
TEST(ImportCli, StoreListShowAndRunADefinition)
{
    TempFolder tmp;
    const QString data = tmp.file("d");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    // The second name is quoted because it contains the separator: unquoted, "Vypínač; řazení 1"
    // would split into two columns and push the price out of place. The first price has a decimal
    // comma.
    write(tmp.file("dodavatel.csv"), "Kód;Název;Cena\r\nZ-1;Zásuvka dvojitá;125,50\r\n"
                                     "Z-2;\"Vypínač; řazení 1\";89\r\n");
    // The settings file with CR LF; the stored text is the same lines.
    const QByteArray settings = "DBSource=CSV\r\nDBFileName=" + tmp.file("jiny.csv").toUtf8() +
                                "\r\nPorovnavat=0\r\nIDListu=1\r\nIDSkup=1\r\nCheckPopis=-1\r\n"
                                "ValuePopis=Název\r\nCheckKatalog=-1\r\nValueKatalog=Kód\r\n"
                                "CheckNakCena=-1\r\nValueNakCena=Cena\r\n";
    write(tmp.file("def.txt"), settings);
    const CliResult add = runCli({"--data", data, "--firm", "DEMO", "import-def", "add", "--kind",
                                  "0", "--name", "Dodavatel", "--settings", tmp.file("def.txt")});
    ASSERT_EQ(add.code, 0) << add.err.toStdString();
    // "add" prints the ID of the new definition and nothing else, so the trimmed output can be
    // passed on to "show" and "import".
    const QString id = add.out.trimmed();
    EXPECT_GT(id.toInt(), 0);
    const CliResult list = runCli({"--data", data, "--firm", "DEMO", "import-def", "list"});
    EXPECT_TRUE(list.out.contains(id + "\t0\tDodavatel\n")) << list.out.toStdString();
    const CliResult show = runCli({"--data", data, "--firm", "DEMO", "import-def", "show", id});
    EXPECT_EQ(show.out, QString::fromUtf8(settings).replace("\r\n", "\n"));

    // The definition's own file is missing: the run fails with its red line.
    const CliResult missing =
        runCli({"--data", data, "--firm", "DEMO", "import", "--definition", "Dodavatel"});
    EXPECT_EQ(missing.code, 1);
    // The error goes to both streams: into the protocol on the output and again as error text for
    // the caller.
    EXPECT_TRUE(missing.err.contains("!CHYBA - zdrojový soubor neexistuje"));
    EXPECT_TRUE(missing.out.contains("!CHYBA - zdrojový soubor neexistuje"));

    // --file takes the place of the path stored in the definition, so the same definition now
    // succeeds.
    const CliResult run = runCli({"--data", data, "--firm", "DEMO", "import", "--definition", id,
                                  "--file", tmp.file("dodavatel.csv")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\n  + přidáno nových záznamů: 2\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\nImport dat - Dokončeno ")) << run.out.toStdString();
    // The waiting note is meant for a window and must not reach the printed protocol.
    EXPECT_FALSE(run.out.contains("[prosím čekejte]"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(ImportCli, OfferImportsAndBadArgumentsAreRefused)
{
    TempFolder tmp;
    const QString data = tmp.file("d");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    // These settings name neither of the two folders, yet "add" stores them; the lack shows only
    // when the import runs.
    write(tmp.file("money.txt"), "Cesta=/money\n");
    ASSERT_EQ(runCli({"--data", data, "--firm", "DEMO", "import-def", "add", "--kind", "10",
                      "--name", "Money", "--settings", tmp.file("money.txt")})
                  .code,
              0);
    // Without its folders the offer import stops at the first file, as in the window.
    const CliResult money =
        runCli({"--data", data, "--firm", "DEMO", "import", "--definition", "money"});
    EXPECT_EQ(money.code, 1);
    EXPECT_TRUE(money.err.contains("!CHYBA - soubor ObSezObj.dat neexistuje"))
        << money.err.toStdString();
    EXPECT_TRUE(money.err.contains("V průběhu importu dat došlo k chybě!"));
    // An offer import reads whole folders and takes no single file, so --file is refused with 2
    // before any import starts.
    EXPECT_EQ(runCli({"--data", data, "--firm", "DEMO", "import", "--definition", "money", "--file",
                      tmp.file("money.txt")})
                  .code,
              2);
    EXPECT_EQ(runCli({"--data", data, "import-def", "add", "--kind", "5", "--name", "X",
                      "--settings", tmp.file("money.txt")})
                  .code,
              2);
    const CliResult unknown =
        runCli({"--data", data, "--firm", "DEMO", "import", "--definition", "neni"});
    // The arguments are well formed and only the definition is unknown, hence 1 and not 2.
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains("Definice importu neni neexistuje."));
}

// The offer import from the sample files that tarvel-money-sample writes, run twice.
TEST(ImportCli, OffersFromTheSampleFiles)
{
    TempFolder tmp;
    const QString data = tmp.file("d");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    QProcess sample;
    sample.start(builtProgramFolder() + "tarvel-money-sample",
                 {tmp.file("agenda"), tmp.file("2026")});
    // Also false when the program could not be started, so a sample tool that was not built fails
    // here and not in the import.
    ASSERT_TRUE(sample.waitForFinished(60000));
    ASSERT_EQ(sample.exitCode(), 0) << sample.readAllStandardError().toStdString();
    // The folders have no closing slash and the kind is in lower case; reading the settings
    // adjusts both.
    write(tmp.file("money.txt"), ("AgendaPath=" + tmp.file("agenda") +
                                  "\r\nYearPath=" + tmp.file("2026") + "\r\nDruhDokl=n\r\n")
                                     .toUtf8());
    ASSERT_EQ(runCli({"--data", data, "--firm", "DEMO", "import-def", "add", "--kind", "10",
                      "--name", "Objednávky", "--settings", tmp.file("money.txt")})
                  .code,
              0);
    const CliResult first =
        runCli({"--data", data, "--firm", "DEMO", "import", "--definition", "Objednávky"});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith("Import dat z Money - Start ")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("• celkem naimportovaných dokladů: 17\n"))
        << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("Import dat z Money - Dokončeno "));
    // The first run's offers are recognised by their numbers, so 17 drops to 0 and the run still
    // counts as a success.
    const CliResult second =
        runCli({"--data", data, "--firm", "DEMO", "import", "--definition", "Objednávky"});
    ASSERT_EQ(second.code, 0);
    EXPECT_TRUE(second.out.contains("• celkem naimportovaných dokladů: 0\n"));
}

// The demonstration firm's two definitions read the sample files put beside its
// documents when the firm was created.
TEST(ImportCli, TheDemonstrationDefinitionsRunOnTheirSamples)
{
    TempFolder tmp;
    const QString data = tmp.file("d");
    ASSERT_EQ(runCli({"--data", data, "init"}).code, 0);
    const CliResult items = runCli({"--data", data, "--firm", "DEMO", "import", "--definition",
                                    "Ceník dodavatele ELEKTRO-MAT"});
    ASSERT_EQ(items.code, 0) << items.err.toStdString();
    // Five updates in a fresh firm mean that half of the sample's ten rows match items the firm
    // already has.
    EXPECT_TRUE(
        items.out.contains("  + přidáno nových záznamů: 5\n  + zaktualizováno záznamů: 5\n"))
        << items.out.toStdString();
    const CliResult addresses = runCli(
        {"--data", data, "--firm", "DEMO", "import", "--definition", "Adresář z účetnictví"});
    ASSERT_EQ(addresses.code, 0) << addresses.err.toStdString();
    EXPECT_TRUE(
        addresses.out.contains("  + přidáno nových záznamů: 3\n  + zaktualizováno záznamů: 2\n"))
        << addresses.out.toStdString();
}

} // namespace
