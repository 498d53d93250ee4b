/*
 * Checks how IniFile reads, changes and saves Windows-style ini text. The tests write exact bytes
 * to a temporary file and load them, so line ends, encoding and damaged content are under their
 * control; one also saves and loads again to show what survives.
 */
#include "app/IniFile.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// Takes raw bytes, so nothing converts line ends or encoding on the way to the disk.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(IniFile, WindowsSemanticsCaseInsensitiveNamesFirstKeyWinsCommentsKept)
{
    TempFolder tmp;
    const QString path = tmp.file("Run.ini");
    // The key datapath appears twice in different case. The first one wins, and the blanks around
    // its value are dropped, giving /srv/data.
    writeFile(path, "; comment\r\n[path]\r\ndatapath = /srv/data \r\nDataPath=/other\r\n"
                    "[CONFIG]\r\nLastDBName=FIRMA1\r\nRunPrgFirst=0\r\nRunPrgSetup=abc\r\n"
                    "garbage line\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.value("PATH", "DATAPATH"), QStringLiteral("/srv/data"));
    EXPECT_EQ(ini.value("config", "lastdbname"), QStringLiteral("FIRMA1"));
    EXPECT_FALSE(ini.boolValue("CONFIG", "RunPrgFirst", true));
    EXPECT_TRUE(ini.boolValue("CONFIG", "RunPrgSetup", true)); // not an integer: default
    EXPECT_EQ(ini.value("CONFIG", "Missing", "x"), QStringLiteral("x"));

    // Section and key are written in another case than in the file, yet the existing entry has to
    // change.
    ini.setValue("Config", "LASTDBNAME", "DEMO");
    // The section NEW does not exist yet and is added; true is stored as 1.
    ini.setBool("NEW", "Flag", true);
    ASSERT_TRUE(ini.save(path));
    IniFile again;
    again.load(path);
    EXPECT_EQ(again.value("CONFIG", "LastDBName"), QStringLiteral("DEMO"));
    EXPECT_EQ(again.value("NEW", "Flag"), QStringLiteral("1"));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray saved = f.readAll();
    // Even a line that is neither a section nor a key is written back with its CRLF.
    EXPECT_TRUE(saved.contains("garbage line\r\n"));
    EXPECT_TRUE(saved.contains("; comment"));
}

TEST(IniFile, MissingOrBinaryFileReadsAsEmptyWithoutCrashing)
{
    TempFolder tmp;
    IniFile ini;
    EXPECT_FALSE(ini.load(tmp.file("none.ini")));
    EXPECT_EQ(ini.value("PATH", "DataPath"), QString());
    // The length is given because the data begin with a zero byte, at which a plain C string would
    // end. The unclosed [PATH and the key without an equals sign yield no value.
    writeFile(tmp.file("bad.ini"), QByteArray("\x00\xff\xfe[\x01=\x02\n[PATH\nDataPath\n", 24));
    EXPECT_TRUE(ini.load(tmp.file("bad.ini")));
    EXPECT_EQ(ini.value("PATH", "DataPath"), QString());
}

TEST(IniFile, ReadsWindows1250Text)
{
    TempFolder tmp;
    QStringEncoder cp1250("windows-1250");
    const QByteArray bytes =
        cp1250.encode(QStringLiteral("[PATH]\r\nDataPath=/data/žluťoučký\r\n"));
    // The error state is known only after the conversion to bytes; a failed one would make the
    // test read the wrong text.
    ASSERT_FALSE(cp1250.hasError());
    writeFile(tmp.file("cp.ini"), bytes);
    IniFile ini;
    ini.load(tmp.file("cp.ini"));
    EXPECT_EQ(ini.value("PATH", "DataPath"), QStringLiteral("/data/žluťoučký"));
}

} // namespace
