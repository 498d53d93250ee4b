/*
 * Turns the XML of a report file into a ReportDefinition tree of bands, elements and nested data
 * sections, or into a Czech reason why it was refused. loadReportDefinition reads the bytes
 * through readRegularFile and hands them to a Parser, whose read functions descend from the report
 * through its sections and bands to the elements. They share one stream reader and one error text:
 * the first error is kept and stops the loops, and run() then drops the half-built definition.
 * Sizes are checked here as well, so that page headers, footers and repeated headers leave room
 * for rows when the engine lays out the pages.
 */
#include "printing/ReportDefinition.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lengths and sizes are limited so that a damaged file cannot ask for absurd pages.
constexpr double kMaxLength = 2000; // mm
// The main section counts as depth 1, so eight levels are accepted and a ninth is refused. This
// also bounds the recursion of repeatedHeight() and of the engine's layout, which follow the same
// tree.
constexpr int kMaxDepth = 8;        // nested data sections

// Reads one document and is then used up. Each read function starts with the reader on the start
// tag of its element and, unless an error occurs, leaves it on the matching end tag; the loops
// over readNextStartElement() depend on that to find the next sibling.
class Parser {
public:
    explicit Parser(const QByteArray& xml) : m_xml(xml) {}

    std::unique_ptr<ReportDefinition> run(QString* error)
    {
        auto def = std::make_unique<ReportDefinition>();
        // Skips whatever stands before the root element. The loop ends after the first start
        // element, whether it was accepted or not.
        while (!m_xml.atEnd() && m_error.isEmpty()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                if (m_xml.name() != QLatin1String("report")) {
                    fail(QStringLiteral("kořenový prvek musí být <report>"));
                    break;
                }
                readReport(*def);
                break;
            }
        }
        // readNextStartElement() returns false at the end of an element and on malformed XML
        // alike, so broken XML looks like a normal end to the read functions and is noticed here.
        if (m_error.isEmpty() && m_xml.hasError())
            fail(m_xml.errorString());
        // Page headers and footers alone do not count as content.
        if (m_error.isEmpty() && !def->body && def->titleBands.empty() && def->summaryBands.empty())
            fail(QStringLiteral("definice neobsahuje žádný pás"));
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return nullptr;
        }
        return def;
    }

private:
    // Keeps the first reason, since later ones are often just its consequences, and adds the line
    // at which the reader stands.
    void fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = reason + QStringLiteral(" (řádek ") + QString::number(m_xml.lineNumber()) +
                      QStringLiteral(")");
    }

    // Looks at the tag the reader is on now, so attributes have to be fetched before the reader
    // moves to a child or to the text. A missing attribute gives an empty string.
    QString attr(const char* name) const
    {
        return m_xml.attributes().value(QLatin1String(name)).toString();
    }
    // A missing attribute or any other word counts as false and is not an error.
    bool flag(const char* name) const
    {
        const QString v = attr(name).trimmed().toLower();
        return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
    }
    // Returns the fallback unchecked when the attribute is missing. Numbers need a decimal point:
    // "12.5" is read, while "12,5" is refused, as are "-3" with the default minimum and "2500",
    // which is above kMaxLength.
    double length(const char* name, double fallback = 0, double min = 0)
    {
        const QString v = attr(name).trimmed();
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d < min || d > kMaxLength) {
            fail(QStringLiteral("chybná hodnota atributu %1=\"%2\"").arg(QLatin1String(name), v));
            return fallback;
        }
        return d;
    }
    QColor color(const char* name, const QColor& fallback)
    {
        const QString v = attr(name).trimmed();
        // The fallback is not tested for validity, because an invalid colour is how a missing fill
        // is expressed.
        if (v.isEmpty())
            return fallback;
        QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("chybná barva \"%1\"").arg(v));
        return c;
    }

    // Reads the attributes first, then the child elements, and checks the heights last, when all
    // bands are known.
    void readReport(ReportDefinition& def)
    {
        def.title = attr("title");
        const QString page = attr("page").trimmed().toUpper();
        if (page == QLatin1String("A5"))
            def.pageSize = QPageSize(QPageSize::A5);
        else if (page == QLatin1String("A3"))
            def.pageSize = QPageSize(QPageSize::A3);
        else if (page == QLatin1String("LETTER"))
            def.pageSize = QPageSize(QPageSize::Letter);
        else if (!page.isEmpty() && page != QLatin1String("A4"))
            fail(QStringLiteral("neznámý formát stránky \"%1\"").arg(page));
        const QString orientation = attr("orientation").trimmed().toLower();
        if (orientation == QLatin1String("landscape"))
            def.orientation = QPageLayout::Landscape;
        else if (!orientation.isEmpty() && orientation != QLatin1String("portrait"))
            fail(QStringLiteral("neznámá orientace \"%1\"").arg(orientation));
        // Collapsing the white space first makes the split exact: " 10  12 10  12 " gives four
        // parts, "10 12" gives two and is refused.
        const QString margins = attr("margins").simplified();
        if (!margins.isEmpty()) {
            const QStringList parts = margins.split(QLatin1Char(' '));
            bool ok = parts.size() == 4;
            double m[4] = {};
            // The loop stops at the first part that is not a number from 0 to below 100, and the
            // margins are then not touched.
            for (int i = 0; ok && i < 4; ++i) {
                m[i] = parts[i].toDouble(&ok);
                ok = ok && std::isfinite(m[i]) && m[i] >= 0 && m[i] < 100;
            }
            if (!ok)
                fail(QStringLiteral("okraje musí být čtyři čísla v mm (vlevo nahoře vpravo dole)"));
            else {
                def.marginLeft = m[0];
                def.marginTop = m[1];
                def.marginRight = m[2];
                def.marginBottom = m[3];
            }
        }
        if (!attr("font").trimmed().isEmpty())
            def.fontFamily = attr("font").trimmed();
        // A size in points that merely borrows the range check of length(), here with a minimum of
        // 1.
        def.fontSize = length("size", def.fontSize, 1);
        // Computed after page size, orientation and margins are set. An A5 page is 148 mm wide, so
        // side margins of 70 mm each leave 8 mm and are refused.
        const QRectF area = def.printableRectMM();
        if (m_error.isEmpty() && (area.width() < 10 || area.height() < 10))
            fail(QStringLiteral("okraje nenechávají místo pro tisk"));

        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("band")) {
                ReportBand band;
                readBand(band);
                switch (band.kind) {
                case BandKind::Title:
                    def.titleBands.push_back(std::move(band));
                    break;
                case BandKind::PageHeader:
                    def.pageHeaders.push_back(std::move(band));
                    break;
                case BandKind::PageFooter:
                    def.pageFooters.push_back(std::move(band));
                    break;
                case BandKind::Summary:
                    def.summaryBands.push_back(std::move(band));
                    break;
                // A band of unknown kind keeps the default Detail and lands here too; the message
                // from readBand() stays because fail() keeps the first one.
                default:
                    fail(QStringLiteral("pás tohoto druhu patří do oddílu <data>"));
                }
            } else if (m_xml.name() == QLatin1String("data")) {
                if (def.body) {
                    fail(QStringLiteral("sestava smí mít jen jeden hlavní oddíl <data>"));
                    return;
                }
                def.body = std::make_unique<ReportData>();
                readData(*def.body, 1);
            } else {
                fail(QStringLiteral("neznámý prvek <%1>").arg(m_xml.name().toString()));
            }
        }
        // Heights count even for bands with a condition, as the engine reserves their place on
        // each page in any case. A4 upright with the default margins of 12 mm has 273 mm, so
        // headers and footers may take 268 mm, and together with repeated headers 263 mm.
        double fixed = 0;
        for (const auto* list : {&def.pageHeaders, &def.pageFooters})
            for (const ReportBand& b : *list)
                fixed += b.height;
        if (m_error.isEmpty() && fixed > area.height() - 5)
            fail(QStringLiteral("záhlaví a zápatí stránky jsou vyšší než stránka"));
        // Repeated headers of nested sections stand on a page together.
        if (m_error.isEmpty() && def.body &&
            fixed + repeatedHeight(*def.body) > area.height() - kReportRowRoom)
            fail(QStringLiteral("opakované hlavičky oddílů jsou vyšší než stránka, nezbylo by "
                                "místo pro řádky"));
    }

    // The tallest sum of repeated headers from the section down to a nested one.
    static double repeatedHeight(const ReportData& data)
    {
        // Headers of one section stand below each other and are added up, while sibling sections
        // follow one another and only the tallest counts: an own header of 10 mm above sections
        // with 6 and 8 mm gives 18 mm.
        double own = 0, nested = 0;
        for (const ReportNode& n : data.children) {
            if (n.band && n.band->kind == BandKind::Header && n.band->repeat)
                own += n.band->height;
            if (n.data)
                nested = std::max(nested, repeatedHeight(*n.data));
        }
        return own + nested;
    }

    // Calls itself for nested sections. The children are kept in document order, which is the
    // order in which the engine prints details and nested sections for a row.
    void readData(ReportData& data, int depth)
    {
        if (depth > kMaxDepth) {
            fail(QStringLiteral("příliš mnoho vnořených oddílů <data>"));
            return;
        }
        data.source = attr("source").trimmed();
        // An empty source means the master data, which only the main section may use.
        if (depth > 1 && data.source.isEmpty())
            fail(QStringLiteral("vnořený oddíl <data> musí mít atribut source"));
        const QString link = attr("link").trimmed();
        if (!link.isEmpty()) {
            const int eq = link.indexOf(QLatin1Char('='));
            // Both sides must be present: "GroupID=ID" splits into linkField "GroupID" and
            // masterField "ID", whereas "=ID" and "GroupID=" are refused.
            if (eq <= 0 || eq == link.size() - 1)
                fail(QStringLiteral("vazba musí mít tvar \"PolePodrizene=PoleNadrizene\""));
            else {
                data.linkField = link.left(eq).trimmed();
                data.masterField = link.mid(eq + 1).trimmed();
            }
        }
        data.group = attr("group").trimmed();
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            ReportNode node;
            if (m_xml.name() == QLatin1String("band")) {
                node.band = std::make_unique<ReportBand>();
                readBand(*node.band);
                switch (node.band->kind) {
                case BandKind::Title:
                case BandKind::PageHeader:
                case BandKind::PageFooter:
                case BandKind::Summary:
                    fail(QStringLiteral("pás tohoto druhu patří přímo do <report>"));
                    break;
                default:
                    break;
                }
            } else if (m_xml.name() == QLatin1String("data")) {
                node.data = std::make_unique<ReportData>();
                readData(*node.data, depth + 1);
            } else {
                fail(QStringLiteral("neznámý prvek <%1>").arg(m_xml.name().toString()));
                return;
            }
            data.children.push_back(std::move(node));
        }
    }

    void readBand(ReportBand& band)
    {
        static const QList<QPair<QString, BandKind>> kinds = {
            {QStringLiteral("title"), BandKind::Title},
            {QStringLiteral("pageHeader"), BandKind::PageHeader},
            {QStringLiteral("pageFooter"), BandKind::PageFooter},
            {QStringLiteral("summary"), BandKind::Summary},
            {QStringLiteral("header"), BandKind::Header},
            {QStringLiteral("detail"), BandKind::Detail},
            {QStringLiteral("footer"), BandKind::Footer},
            {QStringLiteral("groupHeader"), BandKind::GroupHeader},
            {QStringLiteral("groupFooter"), BandKind::GroupFooter},
        };
        const QString kind = attr("kind").trimmed();
        bool found = false;
        // Names are compared without regard to case, so "pageheader" is accepted as well.
        for (const auto& k : kinds)
            if (k.first.compare(kind, Qt::CaseInsensitive) == 0) {
                band.kind = k.second;
                found = true;
            }
        if (!found)
            fail(QStringLiteral("neznámý druh pásu \"%1\"").arg(kind));
        // The height must be known before the elements are read, because readElement() derives a
        // default height from it.
        band.height = length("height", 0);
        band.when = attr("when").trimmed();
        band.repeat = flag("repeat");
        band.newPage = flag("newPage");
        band.keepWithNext = flag("keepWithNext");
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            ReportElement e;
            // The name is a view into the reader's storage, so it is used up before readElement()
            // moves the reader on.
            const auto name = m_xml.name();
            if (name == QLatin1String("text"))
                e.kind = ReportElementKind::Text;
            else if (name == QLatin1String("rich"))
                e.kind = ReportElementKind::RichText;
            else if (name == QLatin1String("picture"))
                e.kind = ReportElementKind::Picture;
            else if (name == QLatin1String("line"))
                e.kind = ReportElementKind::Line;
            else if (name == QLatin1String("box"))
                e.kind = ReportElementKind::Box;
            else {
                fail(QStringLiteral("neznámý prvek <%1>").arg(name.toString()));
                return;
            }
            readElement(e, band);
            band.elements.push_back(std::move(e));
        }
    }

    void readElement(ReportElement& e, const ReportBand& band)
    {
        e.x = length("x");
        e.y = length("y");
        // A line may have a negative width or height and then runs to the left or upwards from its
        // start.
        if (e.kind == ReportElementKind::Line) {
            e.w = length("w", 0, -kMaxLength);
            e.h = length("h", 0, -kMaxLength);
        } else {
            e.w = length("w");
            // Without a height the element reaches to the bottom of the band: at y 4 in a band of
            // 12 mm it is 8 mm high.
            e.h = length("h", band.height - e.y);
        }
        e.field = attr("field").trimmed();
        e.file = attr("file").trimmed();
        e.format = attr("format");
        e.when = attr("when").trimmed();
        // An unknown alignment word falls back to left or top without an error, unlike an unknown
        // page size or orientation.
        Qt::Alignment h = Qt::AlignLeft;
        const QString align = attr("align").trimmed().toLower();
        if (align == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (align == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (align == QLatin1String("justify"))
            h = Qt::AlignJustify;
        Qt::Alignment v = Qt::AlignTop;
        const QString valign = attr("valign").trimmed().toLower();
        if (valign == QLatin1String("middle"))
            v = Qt::AlignVCenter;
        else if (valign == QLatin1String("bottom"))
            v = Qt::AlignBottom;
        e.align = h | v;
        e.fontFamily = attr("font").trimmed();
        e.fontSize = length("size", 0);
        e.bold = flag("bold");
        e.italic = flag("italic");
        e.underline = flag("underline");
        e.color = color("color", Qt::black);
        e.fill = color("fill", QColor());
        e.lineWidth = length("width", e.kind == ReportElementKind::Text ? 0.2 : 0.25);
        e.frame = flag("frame");
        e.wrap = flag("wrap");
        e.grow = flag("grow");
        if ((e.kind == ReportElementKind::RichText) && e.field.isEmpty())
            fail(QStringLiteral("prvek <rich> musí mít atribut field"));
        if (e.kind == ReportElementKind::Picture && e.field.isEmpty() && e.file.isEmpty())
            fail(QStringLiteral("prvek <picture> musí mít atribut field nebo file"));
        // Reading the text or skipping the content moves the reader to the end tag, so this has to
        // come after all attributes. A child element inside a text raises a reader error, which
        // run() reports.
        if (e.kind == ReportElementKind::Text)
            e.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        else
            m_xml.skipCurrentElement();
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

QSizeF ReportDefinition::pageSizeMM() const
{
    // Page sizes are defined upright, so landscape swaps the sides: A4 becomes 297 by 210 mm.
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QRectF ReportDefinition::printableRectMM() const
{
    const QSizeF size = pageSizeMM();
    // Measured from the paper's corner: A4 upright with the default margins gives 180 by 273 mm
    // starting at (15, 12).
    return QRectF(marginLeft, marginTop, size.width() - marginLeft - marginRight,
                  size.height() - marginTop - marginBottom);
}

std::unique_ptr<ReportDefinition> parseReportDefinition(const QByteArray& xml, QString* error)
{
    return Parser(xml).run(error);
}

std::unique_ptr<ReportDefinition> loadReportDefinition(const QString& path, QString* error)
{
    QByteArray xml;
    // A report file may have up to 16 MiB.
    if (!readRegularFile(path, 16 * 1024 * 1024, &xml, error))
        return nullptr;
    return parseReportDefinition(xml, error);
}

bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Opened without waiting: opening a pipe for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("soubor nelze otevřít: ") +
                    QString::fromLocal8Bit(std::strerror(errno)));
    // The checks ask the open descriptor, not the path, so they describe the very file that is
    // read below even if the name is replaced meanwhile.
    struct stat st = {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("nejde o obyčejný soubor"));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(QStringLiteral("soubor je příliš velký"));
    }
    // Room for the size found above; bytes appended to the file after that are not read.
    bytes->resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < bytes->size()) {
        // read() may deliver less than asked for or be interrupted by a signal, so it is repeated
        // until the size is reached or the file ends.
        const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) // the file became shorter
            break;
        done += n;
    }
    // close() may change errno, so the value for the message is saved first.
    const int readErrno = errno;
    ::close(fd);
    // Drops the unread rest of the buffer when the file ended early or reading failed.
    bytes->truncate(done);
    if (!ok)
        return fail(QStringLiteral("soubor nelze přečíst: ") +
                    QString::fromLocal8Bit(std::strerror(readErrno)));
    return true;
}
