#pragma once

#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

// A report definition as read from a report file (".PTS", XML; the format is
// described in docs/report-format.md). Lengths are millimetres, font sizes points.

enum class ReportElementKind { Text, RichText, Picture, Line, Box };

struct ReportElement {
    ReportElementKind kind = ReportElementKind::Text;
    double x = 0, y = 0, w = 0, h = 0; // a line runs from (x, y) to (x + w, y + h)
    // Text: the text with [Field] expressions; RichText/Picture: the field or file.
    QString text;
    QString field;  // RichText, Picture: the field holding the RTF or the picture
    QString file;   // Picture: a file (relative names against the report's folder)
    QString format; // display format of the fields of a text
    QString when;   // printed only when this field is set ("!Field": when it is not)
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QString fontFamily;  // empty: the report's font
    double fontSize = 0; // 0: the report's size
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;
    QColor fill;            // Box: fill colour (invalid: none); Text: background
    double lineWidth = 0.2; // Line, Box; Text: a frame when `frame` is set
    bool frame = false;
    bool wrap = false; // Text: break into lines inside the box (else one cut line)
    bool grow = false; // Text, RichText: the band grows to show all lines
};

enum class BandKind {
    Title,       // once, at the top of the first page
    PageHeader,  // at the top of every page
    PageFooter,  // at the bottom of every page
    Summary,     // once, after all data
    Header,      // inside <data>: before the rows (repeated on each page when `repeat`)
    Detail,      // inside <data>: once per row
    Footer,      // inside <data>: after the rows
    GroupHeader, // inside <data>: when the group value changes, before the row
    GroupFooter  // inside <data>: after the last row of a group
};

struct ReportBand {
    BandKind kind = BandKind::Detail;
    double height = 0;
    QString when;              // printed only when this field is set ("!Field": when not)
    bool repeat = false;       // Header: repeated at the top of each further page
    bool newPage = false;      // starts on a new page
    bool keepWithNext = false; // moved to the next page when what follows it does not fit
    std::vector<ReportElement> elements;
};

// A data section: prints its bands and nested sections for each row of a data set
// bound under `source` (empty: the report's master data).
struct ReportData;
struct ReportNode {
    // Exactly one is set.
    std::unique_ptr<ReportBand> band;
    std::unique_ptr<ReportData> data;
};

struct ReportData {
    QString source;    // name under which the program binds the data ("Položky nabídky")
    QString linkField; // detail rows whose linkField equals the master's masterField
    QString masterField;
    QString group;                    // group header/footer bands follow changes of this field
    std::vector<ReportNode> children; // in print order
};

struct ReportDefinition {
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 15, marginTop = 12, marginRight = 15, marginBottom = 12;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;
    std::vector<ReportBand> titleBands, pageHeaders, pageFooters, summaryBands;
    std::unique_ptr<ReportData> body; // the master data section

    // Page size in millimetres with the orientation applied.
    QSizeF pageSizeMM() const;
    QRectF printableRectMM() const;
};

// Reads a definition from XML. On failure returns null and puts a Czech reason
// (with the line of the fault) into *error.
std::unique_ptr<ReportDefinition> parseReportDefinition(const QByteArray& xml, QString* error);
// Reads a report file; a missing or unreadable file is an error too.
// Repeated headers are refused when, with the page headers and footers, they
// would leave less than this many millimetres of a page for the rows.
constexpr double kReportRowRoom = 10;
std::unique_ptr<ReportDefinition> loadReportDefinition(const QString& path, QString* error);

// Reads a file only when it is a regular file of at most `maxBytes` bytes: a pipe
// or a device named in a report would block or never end. False with a Czech
// reason in *error.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes,
                     QString* error = nullptr);
