/*
 * Lays a report definition out into pages over bound data sets and draws those pages on an image,
 * a PDF or a printer. A definition is loaded, the data bound, and layout() walks the sections,
 * making a context per printed row and a list of placed bands per page; renderPage() later draws
 * these lists for every output. Placed bands and cache entries point into the loaded definition,
 * so a new load discards them. The data sets are read again while drawing, so they must stay
 * unchanged from layout until the last page is drawn. Texts are measured at one fixed resolution,
 * which keeps line and page breaks equal on all outputs.
 */
#include "printing/ReportEngine.h"

#include "printing/ReportFormat.h"
#include "store/Dataset.h"
#include "store/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kReferenceDpi = 1200; // text is measured at this resolution
constexpr double kMMPerInch = 25.4;
// Tolerance for comparing sums of heights, so that rounding does not push a band that just fits to
// a new page.
constexpr double kEpsilon = 0.01; // mm
constexpr int kMaxPages = 20000;  // a runaway layout stops here
// Has the same value as kReportRowRoom, by which the parser judges the design heights; here it is
// applied to the heights after growing.
constexpr double kRowRoom = 10;   // mm that repeated headers leave for the rows
constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
// A laid-out rich text longer than this is kept for drawing its pages; shorter
// ones are laid out again when drawn.
constexpr qsizetype kKeptDocumentLength = 20000;

double refToMM(double px)
{
    return px * kMMPerInch / kReferenceDpi;
}

double mmToRef(double mm)
{
    // One inch is 1200 reference pixels, so 1 mm is about 47.24 of them; refToMM() is the inverse.
    return mm * kReferenceDpi / kMMPerInch;
}

bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// Decides the conditions of bands and elements. Numbers, booleans and dates count as set when they
// are not zero, while a text counts by its characters, so the text "0" is set and one of blanks is
// not.
bool valueIsSet(const QVariant& v, FieldType type)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (type) {
    case FieldType::Integer:
    case FieldType::Bool:
    case FieldType::Double:
    case FieldType::DateTime:
        return v.toDouble() != 0;
    case FieldType::Blob:
        return !v.toByteArray().isEmpty();
    default:
        return !v.toString().trimmed().isEmpty();
    }
}

} // namespace

// One printed row and the context it is nested in. A parent is created before its children, so
// following the indexes upwards ends at -1. Context 0 carries no data and serves as the root.
struct ReportEngine::Context {
    const Dataset* data = nullptr;
    int row = -1;
    int parent = -1;
};

// A band, or the part of it that falls on one page. The pointer leads into the definition and the
// context tells which row to draw it with.
struct ReportEngine::Placed {
    const ReportBand* band = nullptr;
    int ctx = 0;
    double y = 0, h = 0; // mm from the top of the page
    double offset = 0;   // a continued band: the part above, printed on earlier pages
};

// The bands in drawing order, without the page headers and footers, which renderPage() places
// itself.
struct ReportEngine::Page {
    std::vector<Placed> bands;
    int ctx = 0; // master row for the page header and footer
};

// A wrapped or rich text laid out once: its height and where its lines end, so
// that a long band is sliced into pages without laying it out again.
struct ReportEngine::Flow {
    double height = 0;                       // mm
    std::vector<double> lineEnds;            // mm below the element's top, ascending
    QStringList lines;                       // a wrapped text
    std::unique_ptr<QTextDocument> document; // a long rich text (reference resolution)
};

// The position on the page being filled, passed through the recursion of layoutData(). y and
// bottom are millimetres from the top of the page.
struct ReportEngine::LayoutState {
    double y = 0, bottom = 0;
    // True while no band has been placed on the page except repeated headers; it keeps a band that
    // wants a new page from leaving an empty one behind.
    bool fresh = false;
    int masterCtx = 0;
    // Headers to repeat on a new page, outer sections first, each with the context it was first
    // printed with.
    std::vector<std::pair<const ReportBand*, int>> repeats;
};

// Fonts, metrics, parsed expressions, field indexes and pictures, built on first use.
struct ReportEngine::TextCache {
    // One pixel is enough: the image is not drawn on and just lends its resolution to fonts and
    // documents.
    QImage reference{1, 1, QImage::Format_RGB32};
    QHash<const ReportElement*, QFont> fonts;
    QHash<const ReportElement*, std::shared_ptr<QFontMetricsF>> metrics;
    QHash<const ReportElement*, ReportExpression> expressions;
    QHash<QPair<const Dataset*, QString>, int> fieldIndexes;
    QHash<QString, QImage> pictures;
    // Keyed by element and context, since the same element has another text in each row. Emptied
    // by layout(), which numbers the contexts anew.
    QHash<QPair<const ReportElement*, int>, std::shared_ptr<ReportEngine::Flow>> flows;
    QHash<const ReportElement*, bool> pageDependent;

    TextCache()
    {
        // Images store dots per metre: 1200 dpi becomes 47244.
        const int dpm = int(std::lround(kReferenceDpi / 0.0254));
        reference.setDotsPerMeterX(dpm);
        reference.setDotsPerMeterY(dpm);
    }
};

namespace {

QFont makeFont(const ReportDefinition& def, const ReportElement& e)
{
    QFont f(e.fontFamily.isEmpty() ? def.fontFamily : e.fontFamily);
    f.setPointSizeF(e.fontSize > 0 ? e.fontSize : def.fontSize);
    f.setBold(e.bold);
    f.setItalic(e.italic);
    f.setUnderline(e.underline);
    // Unhinted metrics scale with the resolution, so line breaks measured once hold
    // on the PDF, the preview and the printer alike.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

// Breaks a text into lines no wider than `width` (reference pixels); words longer
// than a line are broken between letters. Each word is measured once, so the time
// grows with the length of the text.
QStringList wrapLines(const QString& text, const QFontMetricsF& fm, double width)
{
    QStringList lines;
    QString normalized = text;
    // Brings all three kinds of line end to one, with the pair first; otherwise "\r\n" would count
    // as two breaks.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const double space = fm.horizontalAdvance(QLatin1Char(' '));
    for (QStringView paragraph : QStringView(normalized).split(QLatin1Char('\n'))) {
        QString line;
        double lineWidth = 0;
        // Skipping empty parts collapses runs of blanks and drops those at the ends of a
        // paragraph.
        for (QStringView word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const double w = fm.horizontalAdvance(word.toString());
            // With a width of 10 and blanks of 1, words of 4 and 5 share a line of exactly 10, and
            // a following word of 6 starts the next one.
            if (line.isEmpty() ? w <= width : lineWidth + space + w <= width) {
                if (!line.isEmpty()) {
                    line += QLatin1Char(' ');
                    lineWidth += space;
                }
                line += word;
                lineWidth += w;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line = word.toString();
            lineWidth = w;
            if (w <= width)
                continue;
            // As many letters as fit on each line (at least one), measured letter by letter.
            qsizetype start = 0;
            while (start < word.size()) {
                qsizetype n = 0;
                double used = 0;
                while (start + n < word.size()) {
                    const double letter = fm.horizontalAdvance(word[start + n]);
                    // The test for n lets a letter wider than the line through, so each round
                    // moves on by at least one letter. Seven letters of 3 on a width of 10 give
                    // lines of three and three, and the last letter stays open for the next words.
                    if (used + letter > width && n > 0)
                        break;
                    used += letter;
                    ++n;
                }
                if (start + n >= word.size()) { // the rest goes on with the next words
                    line = word.mid(start).toString();
                    lineWidth = used;
                    break;
                }
                lines << word.mid(start, n).toString();
                start += n;
            }
        }
        // Runs for an empty paragraph too, so blank lines are kept and an empty text yields one
        // empty line.
        lines << line;
    }
    return lines;
}

} // namespace

ReportEngine::ReportEngine() : m_cache(std::make_unique<TextCache>()) {}

QString ReportEngine::textCutNote()
{
    return QStringLiteral("… text zkrácen, celý je pro tisk příliš dlouhý");
}

// Shortens the text in place and returns whether it did. The note is appended after the cut, so
// the result can be longer than the limit by the length of the note.
bool ReportEngine::cutLongText(QString& text)
{
    if (text.size() <= kMaxTextLength)
        return false;
    qsizetype end = kMaxTextLength;
    // Does not cut between the two halves of a surrogate pair.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    // At a line or word end near the limit when there is one.
    const qsizetype from = end - 2000;
    // Looks back over at most 2000 characters for a break and keeps that character at the end;
    // without one the cut stays at the limit.
    for (qsizetype i = end; i > from; --i) {
        const QChar c = text.at(i - 1);
        if (c == u'\n' || c == u'\r' || c == u' ') {
            end = i;
            break;
        }
    }
    text.truncate(end);
    text += QLatin1Char('\n') + textCutNote();
    return true;
}
ReportEngine::~ReportEngine() = default;

bool ReportEngine::load(const QString& path)
{
    QString reason;
    // On failure the engine is left without a definition, and pageCount() is then 0 and drawing
    // does nothing. Pages and cache are dropped in either case, since they point into the previous
    // definition. Bindings are left as they are.
    m_def = loadReportDefinition(path, &reason);
    m_folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    m_cache = std::make_unique<TextCache>();
    m_pages.clear();
    m_contexts.clear();
    if (!m_def) {
        m_error = QStringLiteral("Tiskovou sestavu ") + QDir::toNativeSeparators(path) +
                  QStringLiteral(" nelze načíst, soubor je poškozený: ") + reason +
                  QLatin1Char('.');
        return false;
    }
    m_error.clear();
    return true;
}

bool ReportEngine::loadXml(const QByteArray& xml, const QString& folder)
{
    QString reason;
    m_def = parseReportDefinition(xml, &reason);
    // Relative picture names are appended to the folder as it stands, so it has to end with a
    // slash; load() adds one itself.
    m_folder = folder;
    m_cache = std::make_unique<TextCache>();
    m_pages.clear();
    m_contexts.clear();
    if (!m_def) {
        m_error = QStringLiteral("Definice sestavy je chybná: ") + reason + QLatin1Char('.');
        return false;
    }
    m_error.clear();
    return true;
}

void ReportEngine::bind(const QString& source, const Dataset* data)
{
    // Stores the pointer and does not take ownership. Names are matched without regard to case
    // because boundData() lowers them too, and binding a name again replaces the earlier data set.
    m_bound.insert(source.trimmed().toLower(), data);
}

void ReportEngine::clearBindings()
{
    m_bound.clear();
    m_master = nullptr;
}

int ReportEngine::pageCount() const
{
    // Grows during layout(), so the total is valid once layout() has returned.
    return int(m_pages.size());
}

QSizeF ReportEngine::pageSizeMM() const
{
    return m_def ? m_def->pageSizeMM() : QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
}

bool ReportEngine::landscape() const
{
    return m_def && m_def->orientation == QPageLayout::Landscape;
}

const Dataset* ReportEngine::boundData(const QString& source) const
{
    return m_bound.value(source.toLower(), nullptr);
}

// Searches the row itself and then its parents, so a detail band can print fields of its master
// row and a field of the inner row hides one of the same name further out.
QVariant ReportEngine::fieldValue(int ctx, const QString& field, FieldType* type) const
{
    QString name = field;
    // "Source.Field" names the data set explicitly.
    const Dataset* only = nullptr;
    const int dot = field.lastIndexOf(QLatin1Char('.'));
    // When the part before the dot is not a bound source, the whole string is looked up as a field
    // name.
    if (dot > 0) {
        only = boundData(field.left(dot));
        if (only)
            name = field.mid(dot + 1);
    }
    for (int c = ctx; c >= 0 && c < int(m_contexts.size()); c = m_contexts[size_t(c)].parent) {
        const Context& context = m_contexts[size_t(c)];
        if (!context.data || (only && context.data != only))
            continue;
        const auto key = qMakePair(context.data, name);
        auto it = m_cache->fieldIndexes.constFind(key);
        // A missing field is remembered as -1, so it is not searched for again with each row.
        if (it == m_cache->fieldIndexes.constEnd())
            it = m_cache->fieldIndexes.insert(key, context.data->fieldIndex(name));
        const int index = it.value();
        if (index < 0)
            continue;
        if (type)
            *type = context.data->field(index).type;
        if (context.row < 0 || context.row >= context.data->rowCount())
            return QVariant();
        return context.data->value(context.row, index);
    }
    // Lets any band print from a one-row table such as a header that is bound but not part of the
    // row's chain.
    if (only && only->rowCount() > 0) { // a bound set outside the chain: its first row
        const int index = only->fieldIndex(name);
        if (index >= 0) {
            if (type)
                *type = only->field(index).type;
            return only->value(0, index);
        }
    }
    if (type)
        *type = FieldType::Variant;
    return QVariant();
}

QString ReportEngine::fieldText(int ctx, const QString& field, const QString& format,
                                int page) const
{
    // Names beginning with # are values of the engine itself; an unknown one prints nothing.
    if (field.startsWith(QLatin1Char('#'))) {
        const QString name = field.mid(1).toLower();
        // Pages count from 0 inside the engine and from 1 on paper.
        if (name == QLatin1String("page"))
            return QString::number(page + 1);
        if (name == QLatin1String("pages"))
            return QString::number(pageCount());
        if (name == QLatin1String("report"))
            return m_reportName;
        if (name == QLatin1String("date"))
            return QDate::currentDate().toString(
                isDatePattern(format) ? format : QStringLiteral("d. M. yyyy"));
        // The position of the row in its whole data set, not among the rows selected for the
        // section.
        if (name == QLatin1String("row"))
            return ctx >= 0 && ctx < int(m_contexts.size())
                       ? QString::number(m_contexts[size_t(ctx)].row + 1)
                       : QString();
        return QString();
    }
    FieldType type = FieldType::Variant;
    const QVariant v = fieldValue(ctx, field, &type);
    if (!v.isValid() || v.isNull())
        return QString();
    switch (type) {
    case FieldType::Double:
        return formatReportNumber(v.toDouble(), format);
    case FieldType::Integer:
        return format.isEmpty() ? QString::number(v.toLongLong())
                                : formatReportNumber(v.toDouble(), format);
    case FieldType::Bool:
        return v.toBool() ? QStringLiteral("ano") : QStringLiteral("ne");
    case FieldType::DateTime:
        return formatReportDate(v.toDouble(), format);
    // Binary data has no text form; pictures read it through picture().
    case FieldType::Blob:
        return QString();
    default:
        break;
    }
    QString text = v.toString();
    cutLongText(text);
    return text;
}

// An unknown field counts as not set, so "Name" hides the band or element and "!Name" shows it.
bool ReportEngine::condition(int ctx, const QString& when) const
{
    if (when.isEmpty())
        return true;
    // "A|B": any of the conditions.
    if (when.contains(QLatin1Char('|'))) {
        // Each part is evaluated by this same function, so "A|!B" holds when A is set or B is not.
        for (const QString& part : when.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (condition(ctx, part.trimmed()))
                return true;
        return false;
    }
    const bool negate = when.startsWith(QLatin1Char('!'));
    const QString field = negate ? when.mid(1).trimmed() : when;
    FieldType type = FieldType::Variant;
    const QVariant v = fieldValue(ctx, field, &type);
    return valueIsSet(v, type) != negate;
}

QString ReportEngine::expandText(int ctx, const ReportElement& e, int page) const
{
    auto it = m_cache->expressions.constFind(&e);
    if (it == m_cache->expressions.constEnd())
        it = m_cache->expressions.insert(&e, ReportExpression::parse(e.text));
    const ReportExpression& expression = it.value();
    // A text without fields is the same in all rows and needs no joining.
    if (!expression.hasFields)
        return expression.parts.empty() ? QString() : expression.parts.front().literal;
    QString out;
    // A format written at the field goes before the format of the element.
    for (const auto& part : expression.parts)
        out +=
            part.field.isEmpty()
                ? part.literal
                : fieldText(ctx, part.field, part.format.isEmpty() ? e.format : part.format, page);
    return out;
}

// Fills the fonts entry as well, which drawBand() relies on when it takes the font from the cache.
const QFontMetricsF& ReportEngine::referenceMetrics(const ReportElement& e) const
{
    auto it = m_cache->metrics.constFind(&e);
    if (it == m_cache->metrics.constEnd()) {
        auto font = m_cache->fonts.constFind(&e);
        if (font == m_cache->fonts.constEnd())
            font = m_cache->fonts.insert(&e, makeFont(*m_def, e));
        // The metrics belong to the reference image, not to the output device, so heights do not
        // depend on where the page is drawn.
        it = m_cache->metrics.insert(
            &e, std::make_shared<QFontMetricsF>(font.value(), &m_cache->reference));
    }
    return *it.value();
}

bool ReportEngine::pageDependent(const ReportElement& e) const
{
    auto it = m_cache->pageDependent.constFind(&e);
    if (it != m_cache->pageDependent.constEnd())
        return it.value();
    bool dependent = false;
    // The prefix covers #page and #pages. Both need the text laid out again when drawn, as neither
    // value is final while pages are still being made.
    for (const auto& part : ReportExpression::parse(e.text).parts)
        dependent = dependent || part.field.startsWith(QLatin1String("#page"), Qt::CaseInsensitive);
    m_cache->pageDependent.insert(&e, dependent);
    return dependent;
}

// Builds the document for one row at the reference resolution, or returns null when the field is
// blank. The caller owns the result.
std::unique_ptr<QTextDocument> ReportEngine::richDocument(const ReportElement& e, int ctx) const
{
    FieldType type;
    QString rtf = fieldValue(ctx, e.field, &type).toString();
    if (isBlank(rtf))
        return nullptr;
    const bool cut = rtf.size() > kMaxTextLength;
    if (cut) // what stands before the cut is read as if its groups closed there
        rtf.truncate(rtf.at(kMaxTextLength - 1).isHighSurrogate() ? kMaxTextLength - 1
                                                                  : kMaxTextLength);
    auto doc = std::make_unique<QTextDocument>();
    // The paint device has to be the reference image so that font sizes in points and the text
    // width below are in the same pixels.
    doc->documentLayout()->setPaintDevice(&m_cache->reference);
    doc->setDefaultFont(makeFont(*m_def, e));
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    LoadRtf(*doc, rtf);
    if (cut) {
        QTextCursor cursor(doc.get());
        cursor.movePosition(QTextCursor::End);
        // A new block with plain formats keeps the note from taking over the formatting that was
        // in force at the cut.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextCharFormat note;
        note.setFontItalic(true);
        cursor.insertText(textCutNote(), note);
    }
    doc->setTextWidth(mmToRef(e.w));
    return doc;
}

// Measures one text for one row. A blank rich text and the other kinds of element return a flow of
// height 0 without lines.
std::shared_ptr<ReportEngine::Flow> ReportEngine::makeFlow(const ReportElement& e, int ctx,
                                                           int page) const
{
    auto flow = std::make_shared<Flow>();
    if (e.kind == ReportElementKind::Text) {
        const QFontMetricsF& fm = referenceMetrics(e);
        // A frame takes 0.8 mm on the left and on the right, which must agree with the padding in
        // drawBand().
        const double inner = e.w - (e.frame ? 1.6 : 0);
        // Lines are broken at 99 % of the width, which leaves a little room for the metrics of the
        // output device to differ from the reference.
        flow->lines = wrapLines(expandText(ctx, e, page), fm, mmToRef(inner) * 0.99);
        const double lineHeight = refToMM(fm.lineSpacing());
        flow->lineEnds.reserve(size_t(flow->lines.size()));
        for (qsizetype i = 1; i <= flow->lines.size(); ++i)
            flow->lineEnds.push_back(double(i) * lineHeight);
        flow->height = double(flow->lines.size()) * lineHeight;
    } else if (e.kind == ReportElementKind::RichText) {
        std::unique_ptr<QTextDocument> doc = richDocument(e, ctx);
        if (!doc)
            return flow;
        flow->height = refToMM(doc->size().height());
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        // A line's position is relative to its block and the block's to the document, so both are
        // added to get the distance from the element's top.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const double top = layout->blockBoundingRect(b).top();
            const QTextLayout* lines = b.layout();
            for (int i = 0; lines && i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                flow->lineEnds.push_back(refToMM(top + line.y() + line.height()));
            }
        }
        // splitPoint() searches with upper_bound and needs ascending values, which blocks standing
        // side by side, as in table cells, do not deliver by themselves.
        std::sort(flow->lineEnds.begin(), flow->lineEnds.end());
        if (doc->characterCount() > kKeptDocumentLength)
            flow->document = std::move(doc);
    }
    return flow;
}

// Layout and drawing share this result, so a band is drawn with the same lines for which its
// height was reserved.
std::shared_ptr<ReportEngine::Flow> ReportEngine::flow(const ReportElement& e, int ctx) const
{
    const auto key = qMakePair(&e, ctx);
    auto it = m_cache->flows.constFind(key);
    if (it == m_cache->flows.constEnd())
        it = m_cache->flows.insert(key, makeFlow(e, ctx, 0)); // measured with page 1
    return it.value();
}

double ReportEngine::elementContentHeight(const ReportElement& e, int ctx) const
{
    // An unwrapped text is a single line whatever it contains, so the font alone gives its height.
    if (e.kind == ReportElementKind::Text && !e.wrap)
        return refToMM(referenceMetrics(e).lineSpacing());
    if (e.kind == ReportElementKind::Text || e.kind == ReportElementKind::RichText)
        return flow(e, ctx)->height;
    return e.h;
}

// The height is that of the design plus the largest excess of any growing element, not the sum: in
// a band of 10 mm an element of 8 mm whose text needs 20 mm makes the band 22 mm high. What stands
// below the element in the design is not moved.
double ReportEngine::bandHeight(const ReportBand& band, int ctx) const
{
    double h = band.height;
    for (const ReportElement& e : band.elements) {
        if (!e.grow || !condition(ctx, e.when))
            continue;
        const double content = elementContentHeight(e, ctx);
        if (content > e.h)
            h = std::max(h, band.height + content - e.h);
    }
    return h;
}

// Opens a page, takes the room of page headers and footers off both ends and puts the repeated
// headers at the top.
void ReportEngine::newPage(LayoutState& s)
{
    Page page;
    // The page header and footer show the master row that was being printed when the page began.
    page.ctx = s.masterCtx;
    m_pages.push_back(std::move(page));
    double top = m_def->marginTop, bottom = pageSizeMM().height() - m_def->marginBottom;
    // Bands with a condition keep their room even when they are not printed; renderPage() counts
    // the same way.
    for (const ReportBand& b : m_def->pageHeaders)
        top += b.height;
    for (const ReportBand& b : m_def->pageFooters)
        bottom -= b.height;
    s.y = top;
    s.bottom = bottom;
    s.fresh = true;
    // Repeated headers that would leave too little room for the rows (a header
    // grown with its text) are not repeated.
    for (const auto& [band, ctx] : s.repeats) {
        const double h = bandHeight(*band, ctx);
        if (s.y + h > s.bottom - kRowRoom)
            break;
        m_pages.back().bands.push_back({band, ctx, s.y, h});
        s.y += h;
    }
}

// Finds where a band that is too high is cut. from, limit and the result are distances within the
// band: from is what earlier pages hold, and limit is the room left on this page.
double ReportEngine::splitPoint(const ReportBand& band, int ctx, double from, double limit) const
{
    // The lowest line end of the growing texts that still fits; the limit itself
    // when no line ends there.
    double best = from;
    for (const ReportElement& e : band.elements) {
        if (!e.grow || !condition(ctx, e.when))
            continue;
        if (!(e.kind == ReportElementKind::Text && e.wrap) && e.kind != ReportElementKind::RichText)
            continue;
        const std::vector<double>& ends = flow(e, ctx)->lineEnds;
        // The line ends are measured from the element's top, so e.y is taken off. With from 0, a
        // limit of 50 mm, e.y 2 and lines of 4 mm, the last end not above 48 is 48, and the band
        // is cut at 50.
        const auto it = std::upper_bound(ends.begin(), ends.end(), from + limit + kEpsilon - e.y);
        if (it == ends.begin())
            continue;
        const double y = e.y + *(it - 1);
        if (y > from + kEpsilon && y > best)
            best = y;
    }
    // The result lies beyond from in both cases, so placeBand() moves on with each part.
    return best > from + kEpsilon ? best : from + limit;
}

// Puts a band at the current position, on a new page when necessary, and cuts it into parts when
// it is higher than the room. reserve is extra height that must still fit below it, though it is
// not used up.
void ReportEngine::placeBand(LayoutState& s, const ReportBand& band, int ctx, double reserve)
{
    if (!condition(ctx, band.when))
        return;
    const double h = bandHeight(band, ctx);
    if (h <= 0)
        return;
    if (int(m_pages.size()) >= kMaxPages)
        return;
    if (m_pages.empty())
        newPage(s);
    if ((band.newPage && !s.fresh) || (!s.fresh && s.y + h + reserve > s.bottom + kEpsilon)) {
        // A band taller than a page starts where it stands when a fair part fits.
        const double pageRoom = s.bottom - (m_pages.size() == 1 ? s.y : m_def->marginTop);
        if (band.newPage || h <= pageRoom || s.bottom - s.y < 30)
            newPage(s);
    }
    // A band of 300 mm with 180 mm left and a line ending at 178 is placed as 178 mm with offset
    // 0, and on the next page as 122 mm with offset 178.
    double offset = 0;
    while (offset < h - kEpsilon) {
        const double room = s.bottom - s.y;
        // Repeated headers or earlier bands may have left no room. The page limit in this branch
        // also ends the loop when new pages bring no room either.
        if (room <= kEpsilon) {
            if (int(m_pages.size()) >= kMaxPages)
                return;
            newPage(s);
            continue;
        }
        double chunk = h - offset;
        if (chunk > room + kEpsilon)
            chunk = splitPoint(band, ctx, offset, room) - offset;
        m_pages.back().bands.push_back({&band, ctx, s.y, chunk, offset});
        s.y += chunk;
        s.fresh = false;
        offset += chunk;
        if (offset < h - kEpsilon) {
            if (int(m_pages.size()) >= kMaxPages)
                return;
            newPage(s);
        }
    }
}

// Prints one section: selects its rows, then places headers, per row the group bands, details and
// nested sections, and at the end the footers. It calls itself for nested sections, with the
// context of the current row as the parent.
void ReportEngine::layoutData(LayoutState& s, const ReportData& data, int parentCtx)
{
    const bool isMaster = data.source.isEmpty();
    const Dataset* ds = isMaster ? m_master : boundData(data.source);
    if (!ds)
        return;
    // Rows of this section (detail rows follow the master row through the link).
    std::vector<int> rows;
    rows.reserve(size_t(ds->rowCount()));
    int linkIndex = -1;
    QVariant linkValue;
    if (!data.linkField.isEmpty()) {
        linkIndex = ds->fieldIndex(data.linkField);
        FieldType type;
        // The field is looked up through the whole parent chain, so the link may also name a field
        // of a grandparent row.
        linkValue = fieldValue(parentCtx, data.masterField, &type);
    }
    // The link compares texts; an integer key (sheets, groups) is compared as a
    // number straight in the storage, so a detail of many rows is not turned into
    // texts again for every master row.
    const QString linkText = linkValue.toString();
    Dataset::ColumnData linkColumn;
    bool integerLink = false;
    qint64 linkInteger = 0;
    if (linkIndex >= 0) {
        linkColumn = ds->columnData(linkIndex);
        if (linkColumn.type == FieldType::Integer && linkColumn.ints)
            linkInteger = linkText.toLongLong(&integerLink);
        // Numbers are compared only when the text is exactly how that number is written: "7"
        // qualifies, while "007" would also match 7 and is compared as text instead.
        integerLink = integerLink && QString::number(linkInteger) == linkText;
    }
    for (int r = 0; r < ds->rowCount(); ++r) {
        if (!data.linkField.isEmpty()) {
            // A link field missing from the data selects no rows, so the section prints nothing
            // instead of all rows under each master.
            if (linkIndex < 0)
                break;
            if (integerLink) {
                // The column arrays are in storage order, so the row number has to be translated
                // first.
                const size_t s = size_t(ds->storageRow(r));
                if (linkColumn.nulls[s] != 0 || linkColumn.ints[s] != linkInteger)
                    continue;
            } else if (ds->value(r, linkIndex).toString() != linkText) {
                continue;
            }
        }
        rows.push_back(r);
    }
    // Without rows the headers and footers of the section are left out too.
    if (rows.empty())
        return;

    // The design height of the first detail band, passed as reserve so that a header is not left
    // alone at the foot of a page. With a header of 8 mm, a detail of 6 mm and 12 mm left, the
    // header moves to the next page.
    double firstDetail = 0;
    for (const ReportNode& n : data.children)
        if (n.band && n.band->kind == BandKind::Detail) {
            firstDetail = n.band->height;
            break;
        }
    // Contexts stay in the list until the next layout, because the placed bands refer to them by
    // index.
    auto newContext = [&](int row) {
        m_contexts.push_back({ds, row, parentCtx});
        return int(m_contexts.size()) - 1;
    };
    const int firstCtx = newContext(rows.front());
    if (isMaster)
        s.masterCtx = firstCtx;
    size_t repeatsBefore = s.repeats.size();
    for (const ReportNode& n : data.children)
        if (n.band && n.band->kind == BandKind::Header) {
            // The header is placed before it joins the repeats; the other way round, a page break
            // at this point would print it twice.
            placeBand(s, *n.band, firstCtx, firstDetail);
            if (n.band->repeat)
                s.repeats.emplace_back(n.band.get(), firstCtx);
        }

    // Stays -1 when the section has no group or the field is missing, and the group bands are then
    // not printed.
    const int groupIndex = data.group.isEmpty() ? -1 : ds->fieldIndex(data.group);
    QString groupValue;
    int prevCtx = -1;
    auto groupBands = [&](BandKind kind, int ctx) {
        for (const ReportNode& n : data.children)
            if (n.band && n.band->kind == kind)
                placeBand(s, *n.band, ctx, kind == BandKind::GroupHeader ? firstDetail : 0);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (int(m_pages.size()) >= kMaxPages)
            break;
        const int ctx = i == 0 ? firstCtx : newContext(rows[i]);
        if (isMaster)
            s.masterCtx = ctx;
        if (groupIndex >= 0) {
            const QString value = ds->text(rows[i], groupIndex);
            // Compares with the row before and does not sort, so rows of a group have to be
            // adjacent in the data; a value that returns later opens a new group.
            if (i == 0 || value != groupValue) {
                // The footer gets the last row of the group that ended, so it shows that group's
                // values and not those of the new one.
                if (i > 0)
                    groupBands(BandKind::GroupFooter, prevCtx);
                groupBands(BandKind::GroupHeader, ctx);
                groupValue = value;
            }
        }
        for (const ReportNode& n : data.children) {
            if (n.data)
                layoutData(s, *n.data, ctx);
            else if (n.band->kind == BandKind::Detail)
                placeBand(s, *n.band, ctx);
        }
        prevCtx = ctx;
    }
    // Closes the last group, which no further change of value would end.
    if (groupIndex >= 0)
        groupBands(BandKind::GroupFooter, prevCtx);
    // Takes off what this section added before its footers are placed, so a footer that moves to a
    // new page does not bring the row headers along; those of the outer sections stay.
    s.repeats.resize(repeatsBefore);
    for (const ReportNode& n : data.children)
        if (n.band && n.band->kind == BandKind::Footer)
            placeBand(s, *n.band, prevCtx);
}

// Can be repeated after the data changed. Fonts, expressions and pictures depend on the definition
// or on their own key and are kept.
int ReportEngine::layout()
{
    m_pages.clear();
    m_contexts.clear();
    m_cache->flows.clear();
    m_cache->fieldIndexes.clear(); // the bound data sets may have changed
    if (!m_def)
        return 0;
    m_contexts.push_back({nullptr, -1, -1}); // 0: no data
    LayoutState s;
    // The title and the first page header are placed before any row is visited, so they get a
    // context of their own for the first master row.
    if (m_master && m_master->rowCount() > 0) {
        m_contexts.push_back({m_master, 0, -1});
        s.masterCtx = 1;
    }
    const int titleCtx = s.masterCtx;
    newPage(s);
    for (const ReportBand& b : m_def->titleBands)
        placeBand(s, b, titleCtx);
    if (m_def->body)
        layoutData(s, *m_def->body, 0);
    // masterCtx has moved on with the rows by now, so the summary sees the last master row while
    // the title saw the first.
    for (const ReportBand& b : m_def->summaryBands)
        placeBand(s, b, s.masterCtx);
    return pageCount();
}

QImage ReportEngine::picture(const ReportElement& e, int ctx) const
{
    QString path;
    QByteArray bytes;
    if (!e.field.isEmpty()) {
        FieldType type = FieldType::Variant;
        const QVariant v = fieldValue(ctx, e.field, &type);
        // Binary data is the picture itself; any other text is taken as a file name.
        if (type == FieldType::Blob || v.typeId() == QMetaType::QByteArray)
            bytes = v.toByteArray();
        else if (v.typeId() == QMetaType::QImage)
            return v.value<QImage>();
        else
            path = v.toString().trimmed();
    } else {
        path = e.file;
    }
    if (bytes.isEmpty() && path.isEmpty())
        return QImage();
    QString key;
    // Pictures in the data are recognised by hash and length, so a logo repeated in many rows is
    // decoded once.
    if (!bytes.isEmpty())
        key = QStringLiteral("#") + QString::number(qHash(bytes)) + QLatin1Char(':') +
              QString::number(bytes.size());
    else {
        if (QFileInfo(path).isRelative())
            path = m_folder + path;
        key = path;
    }
    auto it = m_cache->pictures.constFind(key);
    if (it != m_cache->pictures.constEnd())
        return it.value();
    QImage image;
    if (!bytes.isEmpty())
        image = QImage::fromData(bytes);
    else if (readRegularFile(path, kMaxPictureBytes, &bytes)) {
        // Only a regular file: a pipe or a device named as a picture would never end.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        image = reader.read(); // a missing or damaged picture stays empty
    }
    // An empty image is stored as well, so a missing file is not looked for again for each row.
    m_cache->pictures.insert(key, image);
    return image;
}

// Draws the part of a band that lies on this page. clipTopMM and heightMM describe that part on
// the paper, and dpm converts millimetres into device dots.
void ReportEngine::drawBand(QPainter& p, const ReportBand& band, int ctx, double clipTopMM,
                            double heightMM, int page, double dpm, double offsetMM) const
{
    const double left = m_def->marginLeft;
    const QRectF bandRect(0, clipTopMM * dpm, pageSizeMM().width() * dpm, heightMM * dpm);
    // With 178 mm printed before and the part starting at 30 mm, the band's top is at -148, so an
    // element at y 180 lands at 32.
    const double topMM = clipTopMM - offsetMM; // a continued band starts above the page
    for (const ReportElement& e : band.elements) {
        if (!condition(ctx, e.when))
            continue;
        double h = e.h;
        if (e.grow)
            h = std::max(h, elementContentHeight(e, ctx));
        const QRectF r((left + e.x) * dpm, (topMM + e.y) * dpm, e.w * dpm, h * dpm);
        // Texts set their own font and pen and clip only when they could leave
        // their box (the PDF engine writes every state change into the file);
        // the other elements keep their state changes to themselves.
        const bool ownState = e.kind != ReportElementKind::Text;
        if (ownState)
            p.save();
        switch (e.kind) {
        case ReportElementKind::Line: {
            // One dot more at the top and bottom keeps a line lying exactly on the band's edge
            // from being cut away.
            p.setClipRect(bandRect.adjusted(0, -1, 0, 1));
            // A pen of width 0 is drawn one dot wide on any device, so thin lines get at least
            // 0.05 mm to look alike at all resolutions.
            p.setPen(QPen(e.color, std::max(0.05, e.lineWidth) * dpm, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF((left + e.x) * dpm, (topMM + e.y) * dpm),
                       QPointF((left + e.x + e.w) * dpm, (topMM + e.y + e.h) * dpm));
            break;
        }
        case ReportElementKind::Box: {
            p.setClipRect(bandRect.adjusted(0, -1, 0, 1));
            if (e.fill.isValid())
                p.fillRect(r, e.fill);
            if (e.lineWidth > 0) {
                p.setPen(QPen(e.color, e.lineWidth * dpm));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case ReportElementKind::Picture: {
            const QImage image = picture(e, ctx);
            if (image.isNull() || r.isEmpty())
                break;
            // Fits the picture into the box with its proportions kept, enlarging small ones: 200
            // by 100 pixels in a box of 40 by 40 mm become 40 by 20, and middle alignment moves it
            // down by 10.
            QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            double x = r.left(), y = r.top();
            if (e.align & Qt::AlignRight)
                x = r.right() - size.width();
            else if (e.align & Qt::AlignHCenter)
                x = r.left() + (r.width() - size.width()) / 2;
            if (e.align & Qt::AlignBottom)
                y = r.bottom() - size.height();
            else if (e.align & Qt::AlignVCenter)
                y = r.top() + (r.height() - size.height()) / 2;
            p.setClipRect(r.intersected(bandRect));
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(QPointF(x, y), size), image);
            break;
        }
        case ReportElementKind::RichText: {
            const std::shared_ptr<Flow> laidOut = flow(e, ctx);
            if (laidOut->height <= 0)
                break;
            std::unique_ptr<QTextDocument> again;
            // Long documents were kept by makeFlow(); the others are built again here from the
            // same field and width and therefore break alike.
            QTextDocument* doc = laidOut->document.get();
            if (!doc) {
                again = richDocument(e, ctx);
                doc = again.get();
            }
            const QRectF clip = r.intersected(bandRect);
            if (!doc || clip.isEmpty())
                break;
            // Laid out at the reference resolution, drawn scaled to the device; only
            // the part on this page is drawn.
            const double scale = dpm / mmToRef(1);
            // The clip is given in page coordinates and has to be set before the painter is moved
            // and scaled.
            p.setClipRect(clip);
            p.translate(r.topLeft());
            p.scale(scale, scale);
            doc->drawContents(&p,
                              QRectF((clip.topLeft() - r.topLeft()) / scale, clip.size() / scale));
            break;
        }
        case ReportElementKind::Text: {
            if (e.fill.isValid())
                p.fillRect(r, e.fill);
            // drawRect() also fills with the current brush, so no element drawn earlier may leave
            // one set on the painter.
            if (e.frame) {
                p.setPen(QPen(Qt::black, e.lineWidth * dpm));
                p.drawRect(r);
            }
            const QFontMetricsF& ref = referenceMetrics(e);
            // referenceMetrics() above has put the font into the cache; without that call this
            // would be a default font.
            const QFont font = m_cache->fonts.value(&e);
            const double pad = e.frame ? 0.8 * dpm : 0;
            const QRectF inner = r.adjusted(pad, 0, -pad, 0);
            // Widths for elision and alignment come from the output device, whereas line height
            // and ascent below come from the reference metrics that the layout used.
            const QFontMetricsF fm(font, p.device());
            std::shared_ptr<Flow> wrapped;
            QStringList single;
            double singleWidth = -1;
            if (e.wrap) // laid out once; with page numbers in it again for each page
                wrapped = pageDependent(e) ? makeFlow(e, ctx, page) : flow(e, ctx);
            else {
                QString one = expandText(ctx, e, page);
                // Without wrapping there is a single line, so line breaks become blanks.
                one.replace(QLatin1String("\r\n"), QLatin1String(" "));
                one.replace(QLatin1Char('\r'), QLatin1Char(' '));
                one.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (!one.isEmpty()) {
                    // Measured once: a text that fits is neither elided nor measured again.
                    singleWidth = fm.horizontalAdvance(one);
                    if (singleWidth > inner.width()) {
                        one = fm.elidedText(one, Qt::ElideRight, inner.width());
                        singleWidth = fm.horizontalAdvance(one);
                    }
                    single << one;
                }
            }
            const QStringList& lines = wrapped ? wrapped->lines : single;
            if (lines.isEmpty() || (lines.size() == 1 && lines.front().isEmpty()))
                break;
            const double lineH = refToMM(ref.lineSpacing()) * dpm;
            // Only whole lines are drawn; at least the first one.
            int shown = std::max(1, int((r.height() + 0.05 * dpm) / lineH));
            shown = std::min(shown, int(lines.size()));
            // Lines that fit the box inside the band cannot leave it: no clip.
            const bool clipped = !bandRect.contains(r) || shown * lineH > r.height() + 0.05 * dpm;
            if (clipped) {
                p.save();
                p.setClipRect(r.intersected(bandRect));
            }
            p.setFont(font);
            p.setPen(e.color);
            double y = inner.top();
            const double total = shown * lineH;
            if (e.align & Qt::AlignVCenter)
                y += std::max(0.0, (r.height() - total) / 2);
            else if (e.align & Qt::AlignBottom)
                y += std::max(0.0, r.height() - total);
            const double ascent = refToMM(ref.ascent()) * dpm;
            // Of a text continued over pages only the lines of this page's part.
            const int first = std::max(0, int(std::floor((bandRect.top() - y) / lineH)) - 1);
            const int last = std::min(shown, int(std::ceil((bandRect.bottom() - y) / lineH)) + 1);
            for (int i = first; i < last; ++i) {
                const QString& line = lines[i];
                double x = inner.left();
                if (e.align & (Qt::AlignRight | Qt::AlignHCenter)) {
                    const double w = wrapped ? fm.horizontalAdvance(line) : singleWidth;
                    x = (e.align & Qt::AlignRight) ? inner.right() - w
                                                   : inner.left() + (inner.width() - w) / 2;
                }
                // The painter expects the baseline, so the ascent is added to the top of the line.
                p.drawText(QPointF(x, y + i * lineH + ascent), line);
            }
            if (clipped)
                p.restore();
            break;
        }
        }
        if (ownState)
            p.restore();
    }
}

// Tells which bands stand where on a page and with which data row, leaving out the page headers
// and footers. A band cut across pages appears on each of them with its part of the height.
std::vector<ReportEngine::Placement> ReportEngine::placements(int page) const
{
    std::vector<Placement> out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const Placed& p : m_pages[size_t(page)].bands)
        out.push_back({p.band, p.y, p.h, m_contexts[size_t(p.ctx)].row});
    return out;
}

// Draws one page, counted from 0, with the painter's origin at the corner of the paper; the
// margins are added here. A number out of range draws nothing.
void ReportEngine::renderPage(int page, QPainter& painter, double dotsPerMM) const
{
    if (!m_def || page < 0 || page >= pageCount())
        return;
    const Page& pg = m_pages[size_t(page)];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    double y = m_def->marginTop;
    for (const ReportBand& b : m_def->pageHeaders) {
        if (condition(pg.ctx, b.when))
            drawBand(painter, b, pg.ctx, y, b.height, page, dotsPerMM);
        // Moves on even when the condition hides the band, because newPage() reserved its height
        // regardless.
        y += b.height;
    }
    for (const Placed& placed : pg.bands)
        drawBand(painter, *placed.band, placed.ctx, placed.y, placed.h, page, dotsPerMM,
                 placed.offset);
    // The first footer starts above the bottom margin by the height of all footers together, which
    // is the bottom limit that newPage() used.
    double footer = pageSizeMM().height() - m_def->marginBottom;
    for (const ReportBand& b : m_def->pageFooters)
        footer -= b.height;
    for (const ReportBand& b : m_def->pageFooters) {
        if (condition(pg.ctx, b.when))
            drawBand(painter, b, pg.ctx, footer, b.height, page, dotsPerMM);
        footer += b.height;
    }
    painter.restore();
}

QImage ReportEngine::pageImage(int page, int dpi) const
{
    const QSizeF mm = pageSizeMM();
    const double dpm = dpi / kMMPerInch;
    // A4 at 96 dpi gives 794 by 1123 pixels.
    QImage image(int(std::lround(mm.width() * dpm)), int(std::lround(mm.height() * dpm)),
                 QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    // The resolution has to be set before the painter starts, because fonts sized in points take
    // it from the image.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(page, painter, dpm);
    return image;
}

bool ReportEngine::writePdf(const QString& path, QString* error) const
{
    if (!m_def) {
        if (error)
            *error = m_error;
        return false;
    }
    // Written beside the target and put in its place only when every byte was
    // written: a full disk leaves neither a broken PDF nor a damaged older one.
    QSaveFile file(path);
    // Discards the temporary file and builds the message; it returns false so that callers can
    // return its result directly.
    const auto failed = [&](const QString& reason) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("Soubor ") + QDir::toNativeSeparators(path) +
                     QStringLiteral(" nelze zapsat") + reason;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("."));
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Tarvel"));
        writer.setTitle(m_reportName.isEmpty() ? m_def->title : m_reportName);
        writer.setPageLayout(
            QPageLayout(m_def->pageSize, m_def->orientation, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(QStringLiteral("."));
        const double dpm = writer.resolution() / kMMPerInch;
        const int pages = std::max(1, pageCount()); // an empty report is one blank page
        // Stops at the first write error instead of drawing the remaining pages for nothing.
        for (int i = 0; i < pages && file.error() == QFileDevice::NoError; ++i) {
            if (i > 0)
                writer.newPage();
            renderPage(i, painter, dpm);
        }
        // Ending the painter writes the closing part of the PDF, so this has to happen before the
        // error state is checked and the file committed.
        painter.end();
    }
    const QString reason = file.errorString();
    const bool writeFailed = file.error() != QFileDevice::NoError;
    // commit() is tried only when writing succeeded and can still fail itself; the reason then
    // comes from that step.
    if (writeFailed || !file.commit())
        return failed(QStringLiteral(" (") + (writeFailed ? reason : file.errorString()) +
                      QStringLiteral("), na disku asi není dost místa. Neúplný soubor nebyl "
                                     "uložen."));
    return true;
}

// Page numbers count from 1 and include both ends: 2 to 9 of a report with five pages prints pages
// 2 to 5. A report without pages gives one blank sheet when the range includes page 1.
void ReportEngine::print(QPrinter& printer, int fromPage, int toPage, int copies) const
{
    if (!m_def)
        return;
    // Full page: the painter's origin is the paper's corner whatever margins the
    // printer insists on; size and orientation are set one by one because a
    // printer refuses a whole layout with margins below its own.
    printer.setFullPage(true);
    printer.setPageSize(m_def->pageSize);
    printer.setPageOrientation(m_def->orientation);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const double dpm = printer.resolution() / kMMPerInch;
    const int first = std::max(1, fromPage) - 1;
    const int last = std::min(std::max(1, pageCount()), toPage) - 1;
    bool started = false;
    for (int i = first; i <= last; ++i)
        for (int c = 0; c < std::max(1, copies); ++c) {
            // A new page is asked for before each sheet but the first, which avoids a blank sheet
            // at the end.
            if (started)
                printer.newPage();
            started = true;
            renderPage(i, painter, dpm);
        }
    painter.end();
}
