// tarvel-cli export-xml: one offer, several offers as marks (the last given
// first), addresses marked by ID or all, and the failures with their exit codes.
#include "store/Connection.h"
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Runs the XML export as a command against a freshly initialised data folder and checks the exit
// code, the messages and the bytes written. Each test inserts its own rows through a Connection
// and closes it before exporting. A single output path is reused through a test, so a later run
// replaces the earlier file and a failing run can be compared with the last good bytes. The
// helpers work on raw bytes: an unreadable file counts as empty, and element texts are picked by
// pattern, not by an XML parser.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Latin-1 turns each byte into one character, so the text is not decoded from windows-1250: ASCII
// values such as numbers compare correctly, accented ones would not. The pattern finds only
// elements without attributes whose text holds no "<". Matches come in document order, which the
// check of the order of marks relies on.
QStringList values(const QByteArray& xml, const char* element)
{
    QStringList found;
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(element)));
    auto it = re.globalMatch(QString::fromLatin1(xml));
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

} // namespace

TEST(ExportXmlCli, WritesOffersAsMarksAndAddressesAndFailsClearly)
{
    TempFolder tmp;
    const QString data = tmp.file(QStringLiteral("data"));
    ASSERT_EQ(runCli({QStringLiteral("--data"), data, QStringLiteral("init")}).code, 0);
    qint64 addressId = 0;
    int addresses = 0;
    {
        Connection demo;
        demo.open(data + QStringLiteral("/DEMO.MDB"));
        for (const char* doklad : {"XN1", "XN2", "XN3"})
            demo.execute(
                QStringLiteral("INSERT INTO Nabidky (Doklad, Popis) VALUES (:D, 'Zkouška')"),
                {{QStringLiteral("D"), QString::fromLatin1(doklad)}});
        demo.execute(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES ('Šťovík & spol.')"));
        // @@IDENTITY belongs to the connection and its last insert, so it has to be read here,
        // before another row is inserted.
        addressId = demo.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        // Counted after the insert, so the expected number covers the rows made by init as well as
        // the new one.
        addresses = demo.scalar(QStringLiteral("SELECT COUNT(*) FROM Adresar")).toInt();
        demo.close();
    }
    const QStringList base = {QStringLiteral("--data"), data, QStringLiteral("--firm"),
                              QStringLiteral("DEMO"), QStringLiteral("export-xml")};
    const QString out = tmp.file(QStringLiteral("out.xml"));

    CliResult r = runCli(base + QStringList{"offers", "--out", out, "--offer", "XN2"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("offers: 1\n"));
    QByteArray xml = readAll(out);
    // The literal is split after \xed because a hex escape swallows every hex digit that follows,
    // and the "d" of "dky" is one. The byte is "í" in windows-1250. The comparison stops at the
    // opening quote of ExportDate, whose value changes from run to run.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                               "<TarvelData description=\"Nab\xed"
                               "dky\" ExportDate=\""));
    EXPECT_EQ(values(xml, "Doklad"), QStringList{"XN2"});

    r = runCli(base + QStringList{"offers", "--out", out, "--offer", "XN1", "--offer", "XN3",
                                  "--offer", "XN2"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Given XN1, XN3, XN2, the file holds XN2, XN3, XN1. That is neither the order given nor the
    // sorted one, so an export that sorted by number would fail here.
    EXPECT_EQ(values(readAll(out), "Doklad"), (QStringList{"XN2", "XN3", "XN1"}));

    r = runCli(base + QStringList{"addresses", "--out", out, "--id", QString::number(addressId)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    xml = readAll(out);
    EXPECT_EQ(values(xml, "ID"), QStringList{QString::number(addressId)});
    // The bytes 8A, 9D and ED are "Š", "ť" and "í" in windows-1250, and the ampersand must come
    // out escaped.
    EXPECT_TRUE(xml.contains("<Nazev>\x8a\x9dov\xedk &amp; spol.</Nazev>"));

    r = runCli(base + QStringList{"addresses", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(values(readAll(out), "ID").size(), addresses);

    // Failures: the message and exit code 1, the previous file left as it was;
    // wrong arguments give the usage and 2.
    const QByteArray before = readAll(out);
    // Code 1 stands for a command that is well formed but meets a missing offer, address or
    // folder, code 2 for arguments that do not make a command: no offer named, an unknown kind of
    // export, an option without its value. The message is looked for as a part of the error
    // output.
    const struct {
        QStringList args;
        int code;
        const char* message;
    } failures[] = {
        {{"offers", "--out", out, "--offer", "XN9"}, 1, "Nabídka XN9 neexistuje."},
        {{"addresses", "--out", out, "--id", "999999"}, 1, "Adresa s ID 999999 neexistuje."},
        {{"offers", "--out", tmp.file("missing/out.xml"), "--offer", "XN1"},
         1,
         "Při ukládání výstupního souboru došlo k chybě:"},
        {{"offers", "--out", out}, 2, "Použití:"},
        {{"invoices", "--out", out}, 2, "Použití:"},
        {{"addresses", "--out"}, 2, "Použití:"},
    };
    for (const auto& f : failures) {
        r = runCli(base + f.args);
        EXPECT_EQ(r.code, f.code) << f.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(f.message)))
            << f.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // Compared once after all the cases, so a failure in any of them that emptied or rewrote the
    // file shows up here.
    EXPECT_EQ(readAll(out), before);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("missing")));
}

// A full disk (the files may not grow beyond a limit): the export fails with the
// save error and exit code 1, the earlier file stays as it was and no partial file
// is left beside it, whether the disk fills at the first byte or in the middle.
TEST(ExportXmlCli, AFullDiskFailsAndKeepsTheEarlierFile)
{
    TempFolder tmp;
    const QString data = tmp.file(QStringLiteral("data"));
    ASSERT_EQ(runCli({QStringLiteral("--data"), data, QStringLiteral("init")}).code, 0);
    {
        Connection demo;
        demo.open(data + QStringLiteral("/DEMO.MDB"));
        // The 12000 letters take one byte each in the output, so the XML is certainly longer than
        // the larger limit of 4096 bytes. With a short text the export could fit and succeed.
        demo.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis) VALUES ('XN1', :P)"),
                     {{QStringLiteral("P"), QString(12000, u'x')}});
        demo.close();
    }
    // The export gets a folder of its own, so that the listing below shows the output file and
    // whatever was left beside it, and nothing else.
    const QString folder = tmp.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString out = folder + QStringLiteral("/out.xml");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier export");
    }
    const QStringList args = {QStringLiteral("--data"),     data,
                              QStringLiteral("--firm"),     QStringLiteral("DEMO"),
                              QStringLiteral("export-xml"), QStringLiteral("offers"),
                              QStringLiteral("--out"),      out,
                              QStringLiteral("--offer"),    QStringLiteral("XN1")};
    // Both rounds start from the same earlier file, so the second one also depends on the first
    // having left it alone.
    for (const qint64 limit : {qint64(1), qint64(4096)}) {
        const CliResult r = runCli(args, limit);
        EXPECT_EQ(r.code, 1) << limit << ": " << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("offers:"))) << limit;
        EXPECT_TRUE(
            r.err.contains(QStringLiteral("Při ukládání výstupního souboru došlo k chybě:")))
            << limit << ": " << r.err.toStdString();
        EXPECT_EQ(readAll(out), QByteArray("earlier export")) << limit;
        // Hidden files are listed too, so a temporary file with a leading dot would not go
        // unnoticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("out.xml")})
            << limit;
    }
    // With room the same export writes the whole file.
    const CliResult r = runCli(args);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The closing tag with its line end is the last thing written, so a file that was cut short
    // cannot pass.
    EXPECT_TRUE(readAll(out).endsWith("</TarvelData>\r\n"));
}
