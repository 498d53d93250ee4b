#include "import/ImportSource.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <cstring>

// The .xls reader on workbooks LibreOffice and Gnumeric wrote (tests/import/sources/xls,
// made by make-fixtures.py there; the expected values are what python3-xlrd read from
// the Excel 97 files; it cannot decode Gnumeric's Excel 5/95 copies, which are marked
// with the code page 1200 and hold the same cells) and on workbooks these tests build
// record by record, whole and damaged (xlrd read the whole ones as expected here).

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/sources/xls/") + QLatin1String(name);
}

QList<QVariantList> readRows(ImportSource& source, const QString& table)
{
    const int columns = int(source.columns(table).size());
    auto rows = source.readRows(table);
    QList<QVariantList> out;
    while (rows->next()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << rows->value(i);
        out << row;
    }
    return out;
}

// Opens the file and reads every table; the message of the ImportError it
// throws, or an empty text when everything read.
QString readAllOrError(const QString& path)
{
    try {
        auto source = openImportSource(path, ImportSourceType::Excel);
        for (const QString& table : source->tables())
            readRows(*source, table);
        return {};
    } catch (const ImportError& e) {
        return e.message();
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// --- Building workbooks record by record ------------------------------------

QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

QByteArray le32(quint32 v)
{
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

QByteArray f64(double v)
{
    QByteArray out(8, '\0');
    std::memcpy(out.data(), &v, 8); // the machines are little-endian, as the format
    return out;
}

QByteArray record(int type, const QByteArray& data)
{
    return le16(type) + le16(int(data.size())) + data;
}

QByteArray bof(bool biff8, int kind)
{
    return record(0x0809,
                  le16(biff8 ? 0x0600 : 0x0500) + le16(kind) + QByteArray(biff8 ? 12 : 4, '\0'));
}

QByteArray eof()
{
    return record(0x000A, {});
}

QByteArray cellHead(int row, int col, int xf = 0)
{
    return le16(row) + le16(col) + le16(xf);
}

// A BIFF8 text of Latin-1 letters (one byte each) or, when `wide`, UTF-16.
QByteArray unicodeText(const QString& text, bool wide)
{
    QByteArray out = le16(int(text.size())) + char(wide ? 1 : 0);
    for (const QChar c : text)
        out += wide ? le16(c.unicode()) : QByteArray(1, char(c.unicode()));
    return out;
}

QByteArray formula(int row, int col, const QByteArray& result, int xf = 0)
{
    return record(0x0006, cellHead(row, col, xf) + result + le16(0) + le32(0) + le16(3) +
                              QByteArray("\x1E\x01\x00", 3));
}

QByteArray markedResult(int kind, int value = 0)
{
    return QByteArray(1, char(kind)) + '\0' + char(value) + QByteArray(3, '\0') + le16(0xFFFF);
}

QByteArray rk(int row, int col, quint32 value, int xf = 0)
{
    return record(0x027E, cellHead(row, col, xf) + le32(value));
}

struct SheetRecords {
    QString name;
    QByteArray cells; // the records between the sheet's BOF and EOF
    int type = 0;     // 0 worksheet, 2 chart sheet
};

// A workbook stream: the global records `globals` (after the BOF), the sheets'
// BOUNDSHEET records and the sheets.
QByteArray workbookStream(bool biff8, const QByteArray& globals, const QList<SheetRecords>& sheets)
{
    auto boundSheet = [biff8](quint32 offset, const SheetRecords& s) {
        QByteArray name =
            biff8 ? QByteArray(QByteArray(1, char(s.name.size())) + '\0' + s.name.toLatin1())
                  : QByteArray(QByteArray(1, char(s.name.toLatin1().size())) + s.name.toLatin1());
        return record(0x0085, le32(offset) + '\0' + char(s.type) + name);
    };
    qsizetype head = bof(biff8, 5).size() + globals.size() + eof().size();
    for (const SheetRecords& s : sheets)
        head += boundSheet(0, s).size();
    QByteArray out = bof(biff8, 5) + globals;
    QByteArray bodies;
    for (const SheetRecords& s : sheets) {
        out += boundSheet(quint32(head + bodies.size()), s);
        bodies += bof(biff8, s.type == 2 ? 0x20 : 0x10) + s.cells + eof();
    }
    return out + eof() + bodies;
}

// A compound file of 512-byte sectors: sector 0 the FAT, sector 1 the directory
// (root, the stream, two unused entries), then the stream's sectors, or for a
// stream shorter than 4096 bytes the mini FAT (sector 2) and the mini stream.
struct Compound {
    QByteArray bytes;
    int streamSector = 2; // the first sector of a big stream
    int streamSectors = 0;
    int fatAt = 512;
    int dirAt = 1024;
};

Compound compoundFile(const QByteArray& stream, const QString& name = QStringLiteral("Workbook"))
{
    const bool mini = stream.size() < 4096;
    Compound c;
    QByteArray header(512, '\0');
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    auto put = [](QByteArray& b, int at, const QByteArray& v) { b.replace(at, v.size(), v); };
    put(header, 0x18, le16(0x3E));
    put(header, 0x1A, le16(3));
    put(header, 0x1C, le16(0xFFFE));
    put(header, 0x1E, le16(9));
    put(header, 0x20, le16(6));
    put(header, 0x2C, le32(1));    // one FAT sector
    put(header, 0x30, le32(1));    // the directory
    put(header, 0x38, le32(4096)); // the mini stream cut-off
    put(header, 0x3C, le32(mini ? 2 : 0xFFFFFFFE));
    put(header, 0x40, le32(mini ? 1 : 0));
    put(header, 0x44, le32(0xFFFFFFFE)); // no DIFAT sectors
    for (int i = 0; i < 109; ++i)
        put(header, 0x4C + 4 * i, le32(i == 0 ? 0 : 0xFFFFFFFF));

    QByteArray data = stream;
    if (mini)
        data.resize((stream.size() + 63) / 64 * 64, '\0');
    const int dataSectors = int((data.size() + 511) / 512);
    data.resize(dataSectors * 512, '\0');
    const int first = mini ? 3 : 2;
    c.streamSector = first;
    c.streamSectors = dataSectors;

    QByteArray fat;
    fat += le32(0xFFFFFFFD); // sector 0: the FAT
    fat += le32(0xFFFFFFFE); // sector 1: the directory
    if (mini)
        fat += le32(0xFFFFFFFE); // sector 2: the mini FAT
    for (int i = 0; i < dataSectors; ++i)
        fat += le32(i + 1 < dataSectors ? quint32(first + i + 1) : 0xFFFFFFFE);
    fat.resize(512, '\xFF');

    auto entry = [](const QString& entryName, int type, quint32 child, quint32 start,
                    quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < entryName.size(); ++i)
            e.replace(2 * i, 2, le16(entryName[i].unicode()));
        e.replace(0x40, 2, le16(int(entryName.size() + 1) * 2));
        e[0x42] = char(type);
        e[0x43] = 1;
        e.replace(0x44, 4, le32(0xFFFFFFFF));
        e.replace(0x48, 4, le32(0xFFFFFFFF));
        e.replace(0x4C, 4, le32(child));
        e.replace(0x74, 4, le32(start));
        e.replace(0x78, 4, le32(size));
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, mini ? 3 : 0xFFFFFFFE,
                           mini ? quint32(data.size()) : 0) +
                     entry(name, 2, 0xFFFFFFFF, mini ? 0 : 2, quint32(stream.size()));
    dir.resize(512, '\0');

    QByteArray miniFat;
    if (mini) {
        const int miniSectors = int((stream.size() + 63) / 64);
        for (int i = 0; i < miniSectors; ++i)
            miniFat += le32(i + 1 < miniSectors ? quint32(i + 1) : 0xFFFFFFFE);
        miniFat.resize(512, '\xFF');
    }
    c.bytes = header + fat + dir + miniFat + data;
    return c;
}

// The globals of a BIFF8 workbook: the 1904 date system, formats and cell formats
// (XF 0 general, 1 the built-in date 14, 2 a custom date, 3 a custom number with
// a unit), and shared strings spread over an SST and two CONTINUE records.
QByteArray biff8Globals()
{
    QByteArray g = record(0x0042, le16(1200)) + record(0x0022, le16(1));
    g += record(0x041E, le16(164) + unicodeText(QStringLiteral("d\\.m\\.yyyy"), false));
    g += record(0x041E, le16(165) + unicodeText(QStringLiteral("0.00\\ \"Kč\""), true));
    for (const int format : {0, 14, 164, 165})
        g += record(0x00E0, le16(0) + le16(format) + QByteArray(16, '\0'));

    // Strings 0-2 in the SST record; string 2 ("Šroub pozinkovaný") breaks after
    // "Šroub " and goes on in the first CONTINUE in one-byte letters (a new option
    // byte 0); string 3 is rich text whose two formatting runs are cut by the
    // second CONTINUE (no option byte there: runs are no characters); strings 4
    // (with phonetic data) and 5 follow in the second CONTINUE.
    QByteArray sst =
        unicodeText(QStringLiteral("Kód"), false) + unicodeText(QStringLiteral("Název"), true);
    const QString screw = QStringLiteral("Šroub pozinkovaný");
    sst += le16(int(screw.size())) + char(1);
    for (const QChar c : screw.left(6))
        sst += le16(c.unicode());
    QByteArray cont1 = QByteArray(1, '\0') + screw.mid(6).toLatin1();
    cont1 += le16(6) + char(0x08) + le16(2) + "Matice" + le32(0x00010000);
    QByteArray cont2 = le32(0x00020003);
    cont2 += le16(4) + char(0x04) + le32(6) + "Cena" + QByteArray("\x01\x00\x02\x00\x03\x00", 6);
    cont2 += unicodeText(QStringLiteral("Ω ohm"), true);
    g += record(0x00FC, le32(6) + le32(6) + sst) + record(0x003C, cont1) + record(0x003C, cont2);
    return g;
}

// A sheet of every kind of cell, some written out of order, with an embedded
// chart (its own BOF ... EOF, whose number must not be read as a cell).
QByteArray biff8Cells()
{
    QByteArray c;
    c += record(0x00FD, cellHead(0, 0) + le32(0)); // "Kód"
    c += record(0x00FD, cellHead(0, 1) + le32(1)); // "Název"
    c += record(0x00FD, cellHead(0, 3) + le32(4)); // "Cena", C1 is empty
    c += record(0x00FD, cellHead(0, 4) + le32(5)); // "Ω ohm"
    // row 1: an RK integer, shared string, RK integer / 100, a date (XF 1)
    c += rk(1, 0, (1001u << 2) | 2);
    c += record(0x00FD, cellHead(1, 1) + le32(2));
    c += rk(1, 3, (1250u << 2) | 3, 3);
    c += record(0x0203, cellHead(1, 4, 1) + f64(43130)); // 1904 system: 2022-01-31
    // row 3 before row 2
    c += record(0x00BD, le16(3) + le16(0) + le16(0) + le32((7u << 2) | 2) + le16(2) +
                            le32(0x3FF80000) +                     // RK double 1.5 (XF 2: a date)
                            le16(0) + le32(0x405EC000) + le16(2)); // 123 in A4..C4
    c += record(0x0205, cellHead(3, 3) + char(1) + char(0));       // TRUE
    c += record(0x0205, cellHead(3, 4) + char(0x07) + char(1));    // #DIV/0!
    c += record(0x00FD, cellHead(2, 1) + le32(3));                 // "Matice"
    c += bof(true, 0x20) + record(0x0203, cellHead(2, 0) + f64(99)) + eof();
    c += formula(2, 0, f64(2002));
    // a text result: "ž" in two bytes, the rest in a CONTINUE in one-byte letters
    c += formula(2, 3, markedResult(0)) + record(0x04BC, QByteArray(10, '\0')) +
         record(0x0207, le16(5) + char(1) + le16(0x17E)) +
         record(0x003C, QByteArray(1, '\0') + QStringLiteral("lutý").toLatin1());
    c += formula(2, 4, markedResult(1, 1));
    c += formula(4, 0, markedResult(2, 0x2A)); // #N/A: a row without any value
    c += formula(4, 1, markedResult(3));       // an empty text
    c += record(0x0201, cellHead(4, 2));       // BLANK
    c += record(0x0204, cellHead(5, 1) + unicodeText(QStringLiteral("Poslední"), false));
    c += record(0x00D6, cellHead(5, 3) + unicodeText(QStringLiteral("tučně"), true) + le16(0));
    return c;
}

QByteArray biff8Workbook()
{
    return workbookStream(true, biff8Globals(),
                          {{QStringLiteral("Ceník"), biff8Cells()},
                           {QStringLiteral("Graf"), bof(true, 0x20) + eof(), 2},
                           {QStringLiteral("Poznámky"), record(0x00FD, cellHead(1, 2) + le32(0))}});
}

} // namespace

TEST(XlsSource, LibreOfficeAndGnumericWorkbooksReadAsXlrdReadsThem)
{
    // LibreOffice writes a typed-in TRUE as the number 1 in a boolean format
    // (xlrd reads a number too); formulas give real booleans.
    const QVariant none;
    const QList<QVariantList> cenik = {
        {qint64(1001), QStringLiteral("Šroub M6 žlutý"), none, 12.5, QDate(2024, 1, 31), qint64(1),
         qint64(2002)},
        {qint64(1002), QStringLiteral("Matice M6 nerez"), none, qint64(-3),
         QDateTime(QDate(2024, 1, 31), QTime(18, 30)), qint64(0),
         QStringLiteral("Šroub M6 žlutý / 1001")},
        {qint64(1003), QStringLiteral("αβγ řeřicha"), none, qint64(123456789012),
         QDateTime(QDate(1899, 12, 30), QTime(6, 30)), true, none},                       // #DIV/0!
        {QStringLiteral("Sloučeno přes tři sloupce"), none, none, 0.1, none, none, none}, // #N/A
        {none, none, none, qint64(1000000000000000), none, none, none}, // ="" is empty
        {qint64(1005), QStringLiteral("Poslední"), none, qint64(7), QDate(1999, 12, 31), false,
         123456789021.5},
    };
    QStringList sheets{QStringLiteral("Ceník$")};
    for (int i = 2; i <= 12; ++i)
        sheets << QStringLiteral("List %1$").arg(i);
    // LibreOffice's Excel 97 files and Gnumeric's Excel 5/95 copies of them.
    for (const char* file : {"mixed97.xls", "mixed95.xls"}) {
        auto source = openImportSource(fixture(file), ImportSourceType::Excel);
        EXPECT_EQ(source->tables(), sheets) << file;
        EXPECT_EQ(source->columns(QStringLiteral("Ceník")),
                  (QStringList{"Kód", "Popis", "F3", "Cena", "Datum", "Skladem", "Výpočet"}))
            << file;
        EXPECT_EQ(readRows(*source, QStringLiteral("Ceník$")), cenik) << file;
        EXPECT_EQ(readRows(*source, QStringLiteral("List 12$")),
                  (QList<QVariantList>{{qint64(12), QStringLiteral("list 12")}}))
            << file;
        EXPECT_EQ(source->readRows(QStringLiteral("Ceník$"))->rowCountHint(), 6) << file;
    }
    // A chart on the first sheet (only in the Excel 97 file: Gnumeric leaves it
    // out of Excel 95) and a chart sheet, which LibreOffice writes as a sheet
    // holding only a chart.
    for (const char* file : {"charts97.xls", "charts95.xls"}) {
        auto source = openImportSource(fixture(file), ImportSourceType::Excel);
        EXPECT_EQ(source->tables(), (QStringList{"Data$", "Graf$", "Za grafem$"})) << file;
        EXPECT_EQ(source->columns(QStringLiteral("Data$")), (QStringList{"Měsíc", "Tržba"}));
        EXPECT_EQ(readRows(*source, QStringLiteral("Data$")),
                  (QList<QVariantList>{{QStringLiteral("leden"), qint64(120)},
                                       {QStringLiteral("únor"), 95.5},
                                       {QStringLiteral("březen"), qint64(143)}}))
            << file;
        EXPECT_TRUE(source->columns(QStringLiteral("Graf$")).isEmpty()) << file;
        EXPECT_EQ(readRows(*source, QStringLiteral("Za grafem$")),
                  (QList<QVariantList>{{QStringLiteral("poslední list")}}))
            << file;
    }
}

TEST(XlsSource, RecordsOfEveryKindAndSharedStringsAcrossContinueRecords)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("cenik.xls"));
    writeFile(path, compoundFile(biff8Workbook()).bytes);
    auto source = openImportSource(path, ImportSourceType::Excel);
    // The chart sheet is no table.
    EXPECT_EQ(source->tables(), (QStringList{"Ceník$", "Poznámky$"}));
    EXPECT_EQ(source->columns(QStringLiteral("Ceník$")),
              (QStringList{"Kód", "Název", "F3", "Cena", "Ω ohm"}));
    const QVariant none;
    EXPECT_EQ(
        readRows(*source, QStringLiteral("Ceník$")),
        (QList<QVariantList>{
            {qint64(1001), QStringLiteral("Šroub pozinkovaný"), none, 12.5, QDate(2022, 1, 31)},
            {qint64(2002), QStringLiteral("Matice"), none, QStringLiteral("žlutý"), true},
            {qint64(7), QDateTime(QDate(1904, 1, 2), QTime(12, 0)), qint64(123), true, none},
            {none, QStringLiteral("Poslední"), none, QStringLiteral("tučně"), none},
        }));
    EXPECT_EQ(source->columns(QStringLiteral("Poznámky")), (QStringList{"F1", "F2", "Kód"}));
}

TEST(XlsSource, Excel5WorkbookInItsCodePageFromTheMiniStream)
{
    QStringEncoder cp1250("windows-1250");
    auto text8 = [&](const QString& text) -> QByteArray {
        const QByteArray bytes = cp1250.encode(text);
        return le16(int(bytes.size())) + bytes;
    };
    QByteArray cells = record(0x0204, cellHead(0, 0) + text8(QStringLiteral("Kód")));
    cells += record(0x0204, cellHead(0, 1) + text8(QStringLiteral("Popis")));
    cells += record(0x0203, cellHead(1, 0) + f64(17));
    cells += record(0x00D6, cellHead(1, 1) + text8(QStringLiteral("Šroub ďábelský")) + char(0));
    cells += formula(2, 0, markedResult(0)) + record(0x0207, text8(QStringLiteral("čtvrť")));
    cells += rk(2, 1, (5u << 2) | 2, 1); // a date in the 1900 system
    QByteArray globals = record(0x0042, le16(1250));
    globals += record(0x041E, le16(164) + char(8) + "dd.mm.yy");
    globals += record(0x00E0, le16(0) + le16(0) + QByteArray(12, '\0'));
    globals += record(0x00E0, le16(0) + le16(164) + QByteArray(12, '\0'));
    const QByteArray stream = workbookStream(false, globals, {{QStringLiteral("List1"), cells}});
    // The sheet's name in the code page too.
    QByteArray named = stream;
    named.replace(QByteArray("List1"), QByteArray(cp1250.encode(QStringLiteral("Ceník"))));
    ASSERT_LT(named.size(), 4096); // a short stream lives in the mini stream
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("excel5.xls"));
    writeFile(path, compoundFile(named, QStringLiteral("Book")).bytes);
    auto source = openImportSource(path, ImportSourceType::Excel);
    EXPECT_EQ(source->tables(), QStringList{QStringLiteral("Ceník$")});
    EXPECT_EQ(readRows(*source, QStringLiteral("Ceník")),
              (QList<QVariantList>{{qint64(17), QStringLiteral("Šroub ďábelský")},
                                   {QStringLiteral("čtvrť"), QDate(1900, 1, 5)}}));
}

TEST(XlsSource, DamagedWorkbooksNameThePartTheyCannotRead)
{
    // The stream padded (after its last record) to many sectors, so that it is
    // no short stream and the file has room for a DIFAT of 110 FAT sectors.
    const QByteArray stream = biff8Workbook();
    const QByteArray big = stream + QByteArray(60000 - stream.size(), '\0');
    const Compound good = compoundFile(big);
    auto patched = [&](int at, const QByteArray& bytes) {
        QByteArray b = good.bytes;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    auto withStream = [](QByteArray s) { return compoundFile(s).bytes; };
    const int fat = good.fatAt;
    const int dir = good.dirAt;
    const int lastSector = good.streamSector + good.streamSectors - 1;
    const qsizetype sstAt = stream.indexOf(QByteArray("\xFC\x00", 2));
    const qsizetype labelSst = stream.indexOf(QByteArray("\xFD\x00\x0A\x00", 4));
    const qsizetype number = stream.indexOf(QByteArray("\x03\x02\x0E\x00", 4));
    const qsizetype firstSheet = bof(true, 5).size() + biff8Globals().size();
    ASSERT_GT(sstAt, 0);
    ASSERT_GT(labelSst, 0);
    ASSERT_GT(number, 0);
    ASSERT_EQ(stream.mid(firstSheet, 2), QByteArray("\x85\x00", 2));
    QByteArray difatLoop = patched(0x2C, le32(110));
    difatLoop.replace(0x44, 4, le32(quint32(lastSector)));
    difatLoop.replace((lastSector + 1) * 512, 512,
                      QByteArray(QByteArray(508, '\xFF') + le32(quint32(lastSector))));
    auto streamPatched = [&](qsizetype at, const QByteArray& bytes) {
        QByteArray s = big;
        s.replace(at, bytes.size(), bytes);
        return compoundFile(s).bytes;
    };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"cut in the middle of the stream", good.bytes.left(good.bytes.size() - 700),
         "za konec souboru"},
        {"cut in the header", good.bytes.left(300), "hlavička"},
        {"the stream's chain loops",
         patched(fat + 4 * (good.streamSector + 1), le32(good.streamSector)), "zacyklil"},
        {"the stream's chain leaves the FAT", patched(fat + 4 * good.streamSector, le32(5000)),
         "mimo tabulku"},
        {"a stream bigger than the file", patched(dir + 128 + 0x78, le32(0x7FFFFFF0)),
         "přesahuje velikost souboru"},
        {"the directory's tree loops", patched(dir + 128 + 0x48, le32(1)), "zacyklil"},
        {"the directory's chain loops", patched(fat + 4, le32(1)), "zacyklil"},
        {"a FAT of more sectors than the file", patched(0x2C, le32(0x7FFFFFFF)),
         "větší než soubor"},
        {"the DIFAT chain loops", difatLoop, "DIFAT se zacyklil"},
        {"no workbook stream", compoundFile(big, QStringLiteral("Obsah")).bytes, "proud Workbook"},
        {"no BOF record", streamPatched(0, le16(0x0010)), "BOF"},
        {"an Excel 4 workbook in a compound file", streamPatched(0, le16(0x0409)),
         "starém formátu"},
        {"an encrypted workbook", streamPatched(20, le16(0x002F)), "zašifrovaný"},
        {"an encrypted .xlsx package", compoundFile(big, QStringLiteral("EncryptedPackage")).bytes,
         "zašifrovaný"},
        {"a record longer than the stream", withStream(stream.left(stream.size() - 6)), "useknutý"},
        {"shared strings cut inside a text", streamPatched(sstAt + 12, le16(300)),
         "tabulka sdílených textů"},
        {"a cell with a shared string that is not there", streamPatched(labelSst + 10, le32(77)),
         "tabulce sdílených textů"},
        {"a NUMBER record too short", streamPatched(number + 2, le16(6)), "NUMBER"},
        {"a sheet that starts outside the stream", streamPatched(firstSheet + 4, le32(0x00FFFFFF)),
         "mimo proud Workbook"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const QString path = folder.file(QStringLiteral("poskozeny.xls"));
        writeFile(path, c.bytes);
        const QString message = readAllOrError(path);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says)))
            << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("poskozeny.xls"))) << c.what;
    }
    // The undamaged workbook reads.
    const QString path = folder.file(QStringLiteral("cely.xls"));
    writeFile(path, good.bytes);
    EXPECT_EQ(readAllOrError(path), QString());
}

TEST(XlsSource, EveryCutOfARealWorkbookIsRefusedOrReadWhole)
{
    QFile whole(fixture("mixed97.xls"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString table = QStringLiteral("Ceník$");
    const QList<QVariantList> full =
        readRows(*openImportSource(fixture("mixed97.xls"), ImportSourceType::Excel), table);
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("cut.xls"));
    int refused = 0;
    for (qsizetype size = 8; size < bytes.size(); size += 97) {
        writeFile(path, bytes.left(size));
        try {
            // A cut that leaves the sheet whole (it only loses streams the reader
            // does not read) reads the same rows; any other is an ImportError.
            EXPECT_EQ(readRows(*openImportSource(path, ImportSourceType::Excel), table), full)
                << size;
        } catch (const ImportError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, int(bytes.size() / 97 / 2));
}
