// Reading suppliers' files through the import readers: a 20 000-row dBase table
// with memos, about 20 000 rows of an Access table, 100 000 rows of an .xlsx
// workbook (against LibreOffice's headless conversion of the same workbook to
// CSV, when soffice is installed) and 100 000 rows of a ";" text file. The files
// are written by the benchmark itself; the Access rows come from the Northwind
// sample beside the repository, read repeatedly (nothing on Linux writes .mdb).
#include "import/ImportSource.h"
#include "store/TextCodec.h"
#include "tests/support/DbfWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kDbfRows = 20000;
constexpr int kSheetRows = 100000;
constexpr int kTextRows = 100000;

// The rows take these in turn by i % 8. The bytes are UTF-8, so they have to pass through
// QString::fromUtf8 before being encoded for a file.
const char* const kWords[] = {"šroub", "matice", "podložka", "hmoždinka",
                              "vrut",  "kotva",  "nýt",      "čep"};

// Replaces the whole content of the file, since WriteOnly truncates it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The benchmark's files, written once in its own temporary folder.
struct Files {
    QTemporaryDir dir;
    QString dbf, xlsx, text, nwind;

    // The paths are set before the writers run, because those take their targets from the members.
    Files()
    {
        const QString root = dir.path() + QLatin1Char('/');
        dbf = root + QStringLiteral("cenik.dbf");
        xlsx = root + QStringLiteral("cenik.xlsx");
        text = root + QStringLiteral("cenik.csv");
        // The macro is a string literal joined to the path at compile time. This file is only
        // read, not generated.
        nwind = QStringLiteral(TARVEL_SHARED_DIR "/data/samples/mdb/Northwind.mdb");
        writeDbf(root);
        writeXlsx();
        writeText();
    }

    void writeDbf(const QString& root)
    {
        // The records below give their values by position, so they must follow the order of these
        // columns.
        DbfWriter writer({{"KATALOG", 'C', 20},
                          {"POPIS", 'C', 50},
                          {"CENA", 'N', 12, 2},
                          {"DPH", 'N', 5, 1},
                          {"DATUM", 'D', 8},
                          {"AKTIVNI", 'L', 1},
                          {"POZNAMKA", 'M', 10}},
                         0xC8);
        for (int i = 0; i < kDbfRows; ++i) {
            const QString popis = QStringLiteral("%1 M%2 pozinkovaný")
                                      .arg(QString::fromUtf8(kWords[i % 8]))
                                      .arg(i % 24);
            const QString memo =
                QStringLiteral("Dodavatel doporučuje skladovat v suchu.\r\nBalení po %1 kusech, "
                               "objednávka č. %2.")
                    .arg(10 + i % 90)
                    .arg(i);
            // Record 3 is K100003, "hmoždinka M3 pozinkovaný", 15.50, 21.0, 20240131, F and a memo
            // about 13 pieces and order 3. The flag is F for each i divisible by 3. Numbers and
            // dates are written as text, as dBase stores them.
            writer.addRecord({QByteArray("K") + QByteArray::number(100000 + i),
                              TextCodec::toWindows1250(popis),
                              QByteArray::number(12.5 + i % 1000, 'f', 2), "21.0", "20240131",
                              i % 3 ? "T" : "F", TextCodec::toWindows1250(memo)});
        }
        writeBytes(dbf, writer.table());
        // The memo texts live in a second file, which dBase expects beside the table under the
        // same base name.
        writeBytes(root + QStringLiteral("cenik.dbt"), writer.memo());
    }

    // Shared strings for the texts (as Excel writes them), numbers, a date column.
    void writeXlsx()
    {
        // The string table and the sheet grow side by side, because a text cell holds just the
        // index of its string. They are built as plain text and packed at the end.
        std::string strings =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas."
            "openxmlformats.org/spreadsheetml/2006/main\">";
        std::string sheet =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas."
            "openxmlformats.org/spreadsheetml/2006/main\"><dimension ref=\"A1:E" +
            std::to_string(kSheetRows + 1) + "\"/><sheetData>";
        int stringCount = 0;
        // Appends a text and returns its index, counting from 0. Equal texts are not merged: the
        // headers take 0 to 4, then row i takes 5 + 2i and 6 + 2i, 200 005 entries in all. The
        // text goes into the XML unescaped, so it must not contain & or <.
        const auto shared = [&](const QString& text) {
            strings += "<si><t>" + text.toStdString() + "</t></si>";
            return stringCount++;
        };
        const char* headers[] = {"Katalog", "Popis", "Cena", "DPH", "Platnost"};
        sheet += "<row r=\"1\">";
        // Columns A to E come from 'A' + c. The attribute t="s" marks the value as an index into
        // the shared strings.
        for (int c = 0; c < 5; ++c)
            sheet += std::string("<c r=\"") + char('A' + c) + "1\" t=\"s\"><v>" +
                     std::to_string(shared(QString::fromLatin1(headers[c]))) + "</v></c>";
        sheet += "</row>";
        for (int i = 0; i < kSheetRows; ++i) {
            // The header occupies row 1 and sheet rows count from 1, so i = 0 is written to row 2
            // and the last one to row 100 001, as the dimension above says.
            const std::string r = std::to_string(i + 2);
            const int katalog = shared(QStringLiteral("K%1").arg(100000 + i));
            const int popis = shared(QStringLiteral("%1 M%2 pozinkovaný, balení %3 ks")
                                         .arg(QString::fromUtf8(kWords[i % 8]))
                                         .arg(i % 24)
                                         .arg(10 + i % 90));
            // Price and tax are plain numbers without a type. The date is a day number too, and
            // only its style s="1" tells a reader to treat it as a date.
            sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" +
                     std::to_string(katalog) + "</v></c><c r=\"B" + r + "\" t=\"s\"><v>" +
                     std::to_string(popis) + "</v></c><c r=\"C" + r + "\"><v>" +
                     std::to_string(12.5 + i % 1000) + "</v></c><c r=\"D" + r +
                     "\"><v>21</v></c><c r=\"E" + r + "\" s=\"1\"><v>" +
                     std::to_string(45000 + i % 365) + "</v></c></row>";
        }
        sheet += "</sheetData></worksheet>";
        strings += "</sst>";
        // Common start of the relationship types. It ends with a slash, which the namespace in
        // workbook.xml must not have, so it is cut off there.
        const std::string rel =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        // Pairs of a name in the archive and its content. The parts refer to each other: r:id in
        // the workbook must match an Id in its .rels file, whose targets are relative to xl/.
        // Style 1 of the sheet is the second xf in cellXfs, with the built-in date format 14.
        const std::string parts[][2] = {
            {"[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
             "xmlns=\"http://schemas.openxmlformats.org/package/"
             "2006/content-types\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-"
             "package.relationships+xml\"/><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
             "officedocument.spreadsheetml.sheet.main+xml\"/><Override "
             "PartName=\"/xl/worksheets/sheet1.xml\" "
             "ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
             "<Override PartName=\"/xl/sharedStrings.xml\" "
             "ContentType=\"application/vnd.openxmlformats-"
             "officedocument.spreadsheetml.sharedStrings+xml\"/><Override "
             "PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"},
            {"_rels/.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
             "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                 rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                                "xmlns=\"http://schemas.openxmlformats.org/"
                                "spreadsheetml/2006/main\" xmlns:r=\"" +
                                    rel.substr(0, rel.size() - 1) +
                                    "\"><sheets><sheet name=\"Ceník\" sheetId=\"1\" "
                                    "r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/"
             "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                 rel +
                 "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                 rel +
                 "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" +
                 rel + "styles\" Target=\"styles.xml\"/></Relationships>"},
            {"xl/styles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                              "xmlns=\"http://schemas.openxmlformats.org/"
                              "spreadsheetml/2006/main\"><fonts count=\"1\"><font/></fonts><fills "
                              "count=\"1\"><fill/></fills>"
                              "<borders count=\"1\"><border/></borders><cellStyleXfs "
                              "count=\"1\"><xf/></cellStyleXfs>"
                              "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" "
                              "applyNumberFormat=\"1\"/></cellXfs>"
                              "</styleSheet>"},
            {"xl/sharedStrings.xml", strings},
            {"xl/worksheets/sheet1.xml", sheet},
        };
        int error = 0;
        // ZIP_TRUNCATE drops the content of an archive already there, so no old parts remain.
        zip_t* zip =
            zip_open(QFile::encodeName(xlsx).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!zip)
            return;
        for (const auto& part : parts) {
            // The final 0 tells libzip not to free the memory, which belongs to the strings in
            // `parts`. libzip does not copy it, so `parts` has to stay unchanged until the archive
            // is closed.
            zip_source_t* source = zip_source_buffer(zip, part[1].data(), part[1].size(), 0);
            zip_file_add(zip, part[0].c_str(), source, ZIP_FL_ENC_UTF_8);
        }
        zip_close(zip); // reads the buffers, which live until here
    }

    // windows-1250, CR LF, quoted descriptions with ";" inside, decimal commas.
    void writeText()
    {
        QString text = QStringLiteral("Katalog;Popis;Cena;DPH;Jednotka;Poznámka\r\n");
        // Row 3 reads K100003;"hmoždinka M3; pozinkovaný";15,50;21;ks;dodání do 4 dnů. The quotes
        // keep the semicolon inside the description from splitting it.
        for (int i = 0; i < kTextRows; ++i)
            text += QStringLiteral("K%1;\"%2 M%3; pozinkovaný\";%4,50;21;ks;dodání do %5 dnů\r\n")
                        .arg(100000 + i)
                        .arg(QString::fromUtf8(kWords[i % 8]))
                        .arg(i % 24)
                        .arg(12 + i % 1000)
                        .arg(1 + i % 14);
        // The local text hides the member of the same name, so this-> is needed to reach the path.
        writeBytes(this->text, TextCodec::toWindows1250(text));
    }
};

// The first call writes the files. The benchmarks that go through run() make it while passing the
// path, before the timing loop starts.
Files& files()
{
    static Files f;
    return f;
}

// Opens the file and reads every value of `table` `times` times; the rows read.
qint64 readTable(const QString& path, ImportSourceType type, const QString& table, int times = 1)
{
    // Opened once and kept for all the passes, so repeated reading does not repeat the opening.
    auto source = openImportSource(path, type);
    const int columns = int(source->columns(table).size());
    qint64 rows = 0;
    for (int t = 0; t < times; ++t) {
        // A new reader for each pass starts again from the first row.
        auto reader = source->readRows(table);
        while (reader->next()) {
            // Fetching each value makes the reader decode it, and DoNotOptimize keeps the compiler
            // from dropping the unused result.
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(reader->value(c));
            ++rows;
        }
    }
    // Counts the rows of all passes together: ten passes over 2 155 rows give 21 550.
    return rows;
}

// Shared body of the reading benchmarks. One iteration opens the file, reads the table `times`
// times and releases the source, so opening is part of the measured time.
void run(benchmark::State& state, const QString& path, ImportSourceType type, const QString& table,
         int times = 1)
{
    qint64 rows = 0;
    for (auto _ : state) {
        try {
            rows = readTable(path, type, table, times);
        } catch (const ImportError& e) {
            // The exception must not leave the benchmark function. The message is passed on and
            // the loop is left, as the library requires after SkipWithError.
            state.SkipWithError(e.message().toStdString().c_str());
            break;
        }
    }
    state.counters["rows"] = double(rows);
    // `rows` is the count of a single iteration. This flag multiplies it by the number of
    // iterations before dividing by the time: 100 000 rows in 5 iterations lasting 2 s together
    // give 250 000 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DbfWithMemos20000(benchmark::State& state)
{
    // The table of a dBase source is named after its file, without the extension.
    run(state, files().dbf, ImportSourceType::DBase, QStringLiteral("cenik"));
}
BENCHMARK(BM_DbfWithMemos20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Order Details (2 155 rows of numbers) ten times, Orders (830 rows of texts and
// dates) twenty-five times: about 20 000 rows each.
void BM_MdbOrderDetailsTimes10(benchmark::State& state)
{
    run(state, files().nwind, ImportSourceType::Access, QStringLiteral("Order Details"), 10);
}
BENCHMARK(BM_MdbOrderDetailsTimes10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_MdbOrdersTimes25(benchmark::State& state)
{
    // 25 passes over 830 rows give 20 750, close to the 21 550 of the benchmark above.
    run(state, files().nwind, ImportSourceType::Access, QStringLiteral("Orders"), 25);
}
BENCHMARK(BM_MdbOrdersTimes25)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Xlsx100000(benchmark::State& state)
{
    // The worksheet is addressed by its name with a "$" added, so this must agree with the name in
    // workbook.xml.
    run(state, files().xlsx, ImportSourceType::Excel, QStringLiteral("Ceník$"));
}
BENCHMARK(BM_Xlsx100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The reference: LibreOffice converting the same workbook to CSV (its start included,
// after one warm-up run that creates its profile).
void BM_Xlsx100000LibreOfficeToCsv(benchmark::State& state)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    const QString out = files().dir.path() + QStringLiteral("/csv");
    // A profile of its own keeps the conversion apart from the user's LibreOffice settings and
    // from an instance that is already running.
    const QString profile = files().dir.path() + QStringLiteral("/lo-profile");
    // The program's messages are discarded, so they do not mix with the benchmark's output. The
    // exit status alone tells success.
    const QByteArray command = "'" + QFile::encodeName(soffice) +
                               "' -env:UserInstallation=file://" + QFile::encodeName(profile) +
                               " --headless --convert-to csv --outdir '" + QFile::encodeName(out) +
                               "' '" + QFile::encodeName(files().xlsx) + "' >/dev/null 2>&1";
    // The warm-up stands before the loop and is not measured. If it fails, there is no point in
    // timing further attempts.
    if (std::system(command.constData()) != 0) {
        state.SkipWithError("soffice failed");
        return;
    }
    for (auto _ : state) {
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("soffice failed");
            break;
        }
    }
    // LibreOffice names the result after the workbook, so cenik.xlsx becomes cenik.csv. Each run
    // overwrites it and the size is that of the last one.
    state.counters["csvMB"] = double(QFile(out + QStringLiteral("/cenik.csv")).size()) / 1e6;
}
// The conversion runs in another process, so its cost shows in real time but not in this process's
// CPU time.
BENCHMARK(BM_Xlsx100000LibreOfficeToCsv)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_Text100000(benchmark::State& state)
{
    // The text file is addressed as a table by its file name, with "#" in place of the dot.
    run(state, files().text, ImportSourceType::Text, QStringLiteral("cenik#csv"));
}
BENCHMARK(BM_Text100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What the definition window waits for: the columns of a 100 000-row source.
void BM_ColumnsOfXlsx100000(benchmark::State& state)
{
    // The source is a temporary that is released at the end of the statement. Each iteration
    // therefore opens the workbook anew, and both opening and closing are measured.
    for (auto _ : state)
        benchmark::DoNotOptimize(openImportSource(files().xlsx, ImportSourceType::Excel)
                                     ->columns(QStringLiteral("Ceník$")));
}
BENCHMARK(BM_ColumnsOfXlsx100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ColumnsOfText100000(benchmark::State& state)
{
    // Asks for the columns without creating a row reader here, unlike BM_Text100000, so the two
    // times show how much of a full read the window has to wait for.
    for (auto _ : state)
        benchmark::DoNotOptimize(openImportSource(files().text, ImportSourceType::Text)
                                     ->columns(QStringLiteral("cenik#csv")));
}
BENCHMARK(BM_ColumnsOfText100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
