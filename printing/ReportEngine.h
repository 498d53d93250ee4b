#pragma once

#include "printing/ReportDefinition.h"
#include "store/Dataset.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class Dataset;
class QFontMetricsF;
class QPainter;
class QTextDocument;
class QPrinter;

// The program's report engine: lays out a report definition over bound data sets
// into pages and draws them onto any QPainter device (PDF, page images, printers,
// the print preview).
//
// Use:
//   ReportEngine engine;
//   if (!engine.load(path)) ui().error(engine.errorText());
//   engine.setMaster(&header);                       // the report's master data
//   engine.bind(QStringLiteral("Položky nabídky"), &items); // <data source="...">
//   engine.setReportName(QStringLiteral("Nabídka standardní")); // [#report]
//   engine.layout();                                 // page breaks, page count
//   engine.writePdf(file) / engine.pageImage(0, 150) / engine.print(printer, 1, 9999, 1)
//
// Data sets are read through their view (filter and order as they stand) and are
// not changed. A data section whose source is not bound prints nothing. The engine
// keeps pointers to the data sets: they must outlive the layout and drawing.
//
// Layout rules: a band that does not fit above the page footers goes to the next
// page (headers marked keepWithNext or data headers take the next band with them);
// a repeated data header is printed again at the top of each further page; a band
// taller than a whole page (a long note) continues on the next pages, broken
// between the lines of its growing texts (each text is laid out once and then
// sliced page by page, so long texts cost time in proportion to their length).
// Repeated headers that together would leave less than 10 mm for the rows are not
// repeated. Text is wrapped (wrap) or cut with "…" (one line) inside its box;
// growing texts (grow) make their band taller. Pictures are read only from regular
// files of at most 64 MB.
class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // Texts of fields longer than this many characters (about 2 MB) are cut on the
    // printout: they end with textCutNote().
    static constexpr qsizetype kMaxTextLength = 2 * 1024 * 1024;
    static QString textCutNote();
    // Cuts `text` after at most kMaxTextLength characters (at a line or word end
    // near the limit) and appends a line with textCutNote(); false when it is short
    // enough and stays as it is.
    static bool cutLongText(QString& text);

    // Reads a report file. False with errorText() set ("Tisková sestava ... je poškozená").
    bool load(const QString& path);
    // Takes a definition from XML text (the designer's live preview).
    bool loadXml(const QByteArray& xml, const QString& folder = QString());
    const QString& errorText() const { return m_error; }
    const ReportDefinition* definition() const { return m_def.get(); }

    void setMaster(const Dataset* master) { m_master = master; }
    void bind(const QString& source, const Dataset* data);
    void clearBindings();
    void setReportName(const QString& name) { m_reportName = name; }

    // Builds the pages; returns the page count (0 without a definition).
    int layout();
    int pageCount() const;
    QSizeF pageSizeMM() const;
    bool landscape() const;

    // Where the data bands of a page stand (page headers and footers excluded):
    // for the designer's outline and for checking page breaks.
    struct Placement {
        const ReportBand* band;
        double top, height; // mm from the top of the page
        int row;            // view row of the band's innermost data set, -1 without data
    };
    std::vector<Placement> placements(int page) const;

    // Draws page `page` (0-based) with the page's top-left corner at the painter's
    // origin, `dotsPerMM` device pixels per millimetre.
    void renderPage(int page, QPainter& painter, double dotsPerMM) const;
    // The page as a white image at `dpi`.
    QImage pageImage(int page, int dpi) const;
    // Writes all pages as PDF. False with a Czech reason in *error when the file
    // cannot be written whole (a full disk): then no part of it is left, and a file
    // of the same name that was there before stays as it was.
    bool writePdf(const QString& path, QString* error = nullptr) const;
    // Draws pages from..to (1-based, clamped) onto a printer or the preview's
    // printer, `copies` times each page.
    void print(QPrinter& printer, int fromPage = 1, int toPage = 9999, int copies = 1) const;

private:
    struct Context;
    struct Placed;
    struct Page;
    struct LayoutState;
    struct TextCache;
    struct Flow;

    const Dataset* boundData(const QString& source) const;
    QString fieldText(int ctx, const QString& field, const QString& format, int page) const;
    QVariant fieldValue(int ctx, const QString& field, FieldType* type) const;
    bool condition(int ctx, const QString& when) const;
    QString expandText(int ctx, const ReportElement& e, int page) const;
    double bandHeight(const ReportBand& band, int ctx) const;
    double elementContentHeight(const ReportElement& e, int ctx) const;
    const QFontMetricsF& referenceMetrics(const ReportElement& e) const;
    bool pageDependent(const ReportElement& e) const;
    std::shared_ptr<Flow> makeFlow(const ReportElement& e, int ctx, int page) const;
    std::shared_ptr<Flow> flow(const ReportElement& e, int ctx) const;
    std::unique_ptr<QTextDocument> richDocument(const ReportElement& e, int ctx) const;
    QImage picture(const ReportElement& e, int ctx) const;
    void drawBand(QPainter& p, const ReportBand& band, int ctx, double topMM, double heightMM,
                  int page, double dpm, double offsetMM = 0) const;
    double splitPoint(const ReportBand& band, int ctx, double from, double limit) const;
    void layoutData(LayoutState& s, const ReportData& data, int parentCtx);
    void placeBand(LayoutState& s, const ReportBand& band, int ctx, double reserve = 0);
    void newPage(LayoutState& s);

    std::unique_ptr<ReportDefinition> m_def;
    QString m_folder; // the report file's folder (relative picture names)
    QString m_error;
    const Dataset* m_master = nullptr;
    QHash<QString, const Dataset*> m_bound; // by lower-case source name
    QString m_reportName;

    std::vector<Context> m_contexts; // data rows the placed bands print
    std::vector<Page> m_pages;
    std::unique_ptr<TextCache> m_cache;
};
