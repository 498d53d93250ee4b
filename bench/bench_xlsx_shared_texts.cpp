// The shared texts of an .xlsx workbook read through the import reader:
//   a workbook of 125 000 to 1 000 000 rows, each with its own shared text, read
//   whole (time and the texts' memory grow with the rows, not faster);
//   a small hostile workbook of 1 to 8 million empty shared texts whose one cell
//   refers to the last: refused at once, whatever the count (before, it kept an
//   entry for every text: 100 million took 3.1 GB).
// The workbooks are written by the benchmark itself (libzip).
#include "import/ImportSource.h"
#include "import/XlsxSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <map>
#include <string>

namespace {

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

bool writeWorkbook(const QString& path, const std::string& sharedStrings, const std::string& rows)
{
    const std::map<std::string, std::string> parts = {
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             kRel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" +
                                kRel.substr(0, kRel.size() - 1) +
                                "\"><sheets><sheet name=\"Ceník\" sheetId=\"1\" "
                                "r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             kRel +
             "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             kRel + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", sharedStrings},
        {"xl/worksheets/sheet1.xml", std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" +
                                         rows + "</sheetData></worksheet>"},
    };
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto& [name, data] : parts)
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, data.data(), data.size(), 0),
                     ZIP_FL_ENC_UTF_8);
    return zip_close(zip) == 0; // reads the buffers, which live until here
}

// Rows "Katalog" and then `rows` rows, each with a text of its own ("K0000001 šroub").
QString texts(const QTemporaryDir& dir, int rows)
{
    std::string sst = std::string("<sst xmlns=\"") + kMain + "\"><si><t>Katalog</t></si>";
    std::string sheet = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    for (int i = 1; i <= rows; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "K%07d \xc5\xa1roub", i);
        sst += std::string("<si><t>") + text + "</t></si>";
        sheet += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) +
                 "\" t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
    }
    const QString path = dir.filePath(QStringLiteral("texty%1.xlsx").arg(rows));
    return writeWorkbook(path, sst + "</sst>", sheet) ? path : QString();
}

// One cell naming the last of `count` empty shared texts.
QString emptyTexts(const QTemporaryDir& dir, int count)
{
    std::string sst = std::string("<sst xmlns=\"") + kMain + "\"><si><t>Katalog</t></si>";
    sst.reserve(sst.size() + size_t(count) * 5 + 8);
    for (int i = 1; i < count; ++i)
        sst += "<si/>";
    const std::string sheet = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c "
                              "r=\"A2\" t=\"s\"><v>" +
                              std::to_string(count - 1) + "</v></c></row>";
    const QString path = dir.filePath(QStringLiteral("prazdne%1.xlsx").arg(count));
    return writeWorkbook(path, sst + "</sst>", sheet) ? path : QString();
}

// The memory the process holds now (resident), in MB.
double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(getpagesize()) / 1048576 : 0;
}

void BM_XlsxRowsWithTextsOfTheirOwn(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = texts(dir, int(state.range(0)));
    qint64 rows = 0;
    const double before = residentMB();
    double held = 0;
    for (auto _ : state) {
        try {
            auto source = openImportSource(path, ImportSourceType::Excel);
            auto reader = source->readRows(QStringLiteral("Ceník$"));
            rows = 0;
            while (reader->next()) {
                benchmark::DoNotOptimize(reader->value(0));
                ++rows;
            }
            held = residentMB() - before; // the texts are still held here
        } catch (const ImportError& e) {
            state.SkipWithError(e.message().toStdString().c_str());
            break;
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["heldMB"] = held;
}
BENCHMARK(BM_XlsxRowsWithTextsOfTheirOwn)
    ->Arg(125000)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_XlsxHostileEmptyTexts(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = emptyTexts(dir, int(state.range(0)));
    bool refused = false;
    const double before = residentMB();
    double held = 0;
    for (auto _ : state) {
        auto source = openImportSource(path, ImportSourceType::Excel);
        try {
            auto reader = source->readRows(QStringLiteral("Ceník$"));
            while (reader->next())
                benchmark::DoNotOptimize(reader->value(0));
        } catch (const ImportError&) {
            refused = true;
        }
        held = residentMB() - before;
    }
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["fileKB"] = double(QFile(path).size()) / 1024;
    state.counters["heldMB"] = held;
}
BENCHMARK(BM_XlsxHostileEmptyTexts)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Arg(8000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
