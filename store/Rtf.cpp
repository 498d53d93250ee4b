#include "store/Rtf.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <memory>
#include <vector>

// The reader walks the text once with an explicit group stack (no recursion, so
// deep nesting in damaged input cannot overflow the call stack) and hands runs of
// text with their character state to a sink: the document builder or the plain
// text collector. Only text that is not RTF at all is refused (the caller shows it
// as plain text). RTF that ends before its groups close is read as if they closed
// at the end, as word processors do: a text whose last brace was lost prints its
// text, never its RTF source. What follows the document's closing brace and
// escapes that are no escapes are left out.

namespace {

// Used until \ansicpg names another page, and in place of a page for which no decoder is found.
constexpr int kDefaultCodePage = 1250;
// Digits are no longer added once a parameter reaches this, so it peaks at 9,999,999,999, which
// fits qint64; controlWord then clamps it to this range before it becomes an int.
constexpr qint64 kMaxParameter = 1'000'000'000;

// Character and paragraph state kept per group.
struct State {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hidden = false; // \v: hidden text is not shown
    int font = -1;       // index into the font table; -1 = none chosen
    int halfPoints = 0;  // 0 = not set
    int colour = 0;      // index into the colour table; 0 = automatic
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1; // \ucN
    // Where the text of the group goes. Nested groups inherit it, because the state is copied at
    // an opening brace and restored at the closing one.
    enum class Destination { Text, FontTable, ColourTable, Skip } destination = Destination::Text;
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0 = the document's code page
};

// Receiver of the parsed text. At a paragraph break the parser calls paragraphEnd and then
// paragraphStart; there is no paragraphStart before the first paragraph, and finish comes once
// after the last text.
class RtfSink {
public:
    virtual ~RtfSink() = default;
    // The run may hold tabs and line separators, but addText has removed the other characters
    // below 0x20.
    virtual void text(const QString& run, const State& state) = 0;
    virtual void paragraphEnd(const State& state) = 0;
    virtual void paragraphStart() = 0;
    virtual void finish() {}
};

// Code page of a font by its \fcharsetN. ANSI (0) and "default" (1) follow the
// document's \ansicpg: Czech documents declare \ansicpg1250 and often leave the
// fonts at 0.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    // 0 makes codePageOf fall back to the document's code page, so charset 238 gives 1250 whatever
    // the document declares, while 0, 1 and unlisted charsets follow \ansicpg.
    default:
        return 0;
    }
}

// Keeps one decoder for each code page met, so that a text with many escapes looks each name up
// once.
class Decoders {
public:
    // Tries the requested page, then 1250, then Latin-1, so some text comes out even for a page
    // the platform cannot decode.
    QString decode(int codePage, const QByteArray& bytes)
    {
        QStringDecoder* decoder = find(codePage);
        if (!decoder)
            decoder = find(kDefaultCodePage);
        if (!decoder)
            return QString::fromLatin1(bytes);
        // The decoder is shared by all runs of its page. Without the reset, half a double-byte
        // character at the end of one run would join the first byte of the next.
        decoder->resetState();
        return decoder->decode(bytes);
    }

private:
    QStringDecoder* find(int codePage)
    {
        auto it = m_decoders.find(codePage);
        if (it != m_decoders.end())
            return it->second.get();
        // For example 1251 becomes "windows-1251", 932 becomes "cp932" and 10000 becomes
        // "macintosh".
        QString name = (codePage >= 1250 && codePage <= 1258) || codePage == 874
                           ? QStringLiteral("windows-%1").arg(codePage)
                       : codePage == 10000 ? QStringLiteral("macintosh")
                                           : QStringLiteral("cp%1").arg(codePage);
        auto decoder = std::make_unique<QStringDecoder>(name.toLatin1().constData());
        // A page without a decoder is stored as null, which remembers the failure and lets decode
        // fall back without a second lookup.
        if (!decoder->isValid())
            decoder.reset();
        // Taken before the move. The decoder itself stays where it is on the heap, so the pointer
        // is good as long as the cache lives.
        QStringDecoder* result = decoder.get();
        m_decoders.emplace(codePage, std::move(decoder));
        return result;
    }
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// Compares the whole word and respects case. The list is split once, on the first call; the space
// at the end of each joined piece keeps its last word apart from the next. Without pict here, a
// picture's hex digits would appear as text.
bool isDestinationSkipped(const QString& word)
{
    // Destinations whose text is never part of the shown text.
    static const QStringList skipped =
        QStringLiteral(
            "stylesheet info pict object header headerl headerr headerf footer footerl footerr "
            "footerf footnote annotation fldinst xe tc listtable listoverridetable revtbl rsidtbl "
            "filetbl nonshppict themedata colorschememapping latentstyles datastore generator "
            "bkmkstart bkmkend txe author operator title subject keywords comment doccomm")
            .split(u' ');
    return skipped.contains(word);
}

// Returns false when the text is not RTF.
class RtfParser {
public:
    // Keeps references to the text and the sink, so both must outlive the parser. The tables and
    // pending bytes are not reset by parse, so use one parser for one text.
    RtfParser(const QString& rtf, RtfSink& sink) : m_in(rtf), m_sink(sink) {}

    bool parse()
    {
        // The match is exact and at the very start: even a leading space makes the text count as
        // plain.
        if (!m_in.startsWith(QLatin1String("{\\rtf")))
            return false;
        // Holds the saved states of the enclosing groups; the state variable is that of the
        // innermost open group.
        std::vector<State> stack;
        State state;
        qsizetype i = 0;
        const qsizetype n = m_in.size();
        int skipChars = 0; // characters still to skip after \uN
        while (i < n) {
            const QChar c = m_in.at(i);
            if (c == u'{') {
                // The bytes gathered so far belong to the outer group and must be decoded before
                // the new group can change font or destination.
                flushBytes(state);
                stack.push_back(state);
                skipChars = 0;
                ++i;
                // {\*\word ...}: an optional destination this reader does not know.
                if (m_in.mid(i, 2) == QLatin1String("\\*"))
                    state.destination = State::Destination::Skip;
                continue;
            }
            if (c == u'}') {
                flushBytes(state);
                if (stack.empty())
                    return false;
                // Stores a font whose name was not closed by a semicolon. A nested {\*\panose ...}
                // has the destination Skip, so its closing brace does not end the font around it.
                if (state.destination == State::Destination::FontTable)
                    finishFont();
                state = stack.back();
                stack.pop_back();
                skipChars = 0;
                ++i;
                if (stack.empty()) // the document ends here; what follows is no part of it
                    break;
                continue;
            }
            if (c == u'\\') {
                if (i + 1 >= n)
                    break; // the text ends with a backslash
                const QChar next = m_in.at(i + 1);
                if (isAsciiLetter(next)) {
                    // At most 32 letters make up the word; the letters after them are read as
                    // text.
                    qsizetype j = i + 1;
                    while (j < n && isAsciiLetter(m_in.at(j)) && j - i <= 32)
                        ++j;
                    const QString word = m_in.mid(i + 1, j - i - 1);
                    bool hasParameter = false;
                    qint64 parameter = 0;
                    bool negative = false;
                    // A hyphen is a sign only when a digit follows; otherwise it stays behind as
                    // text.
                    if (j < n && m_in.at(j) == u'-' && j + 1 < n && m_in.at(j + 1).isDigit()) {
                        negative = true;
                        ++j;
                    }
                    while (j < n && m_in.at(j).unicode() >= '0' && m_in.at(j).unicode() <= '9') {
                        hasParameter = true;
                        if (parameter < kMaxParameter)
                            parameter = parameter * 10 + (m_in.at(j).unicode() - '0');
                        ++j;
                    }
                    if (negative)
                        parameter = -parameter;
                    // Exactly one space is taken, so a word followed by two spaces yields one
                    // space of text.
                    if (j < n && m_in.at(j) == u' ')
                        ++j; // the delimiter belongs to the control word
                    i = j;
                    // Tested before the fallback skipping and whatever the destination, because
                    // the data may hold braces and backslashes that would upset the group stack.
                    if (word == QLatin1String("bin")) {
                        // Binary data: skip it whole, it is never text.
                        flushBytes(state);
                        const qint64 length = hasParameter ? qMax<qint64>(parameter, 0) : 0;
                        i += qMin(length, n - i); // binary data to the end
                        continue;
                    }
                    if (skipChars > 0) {
                        --skipChars;
                        continue;
                    }
                    if (word != QLatin1String("u"))
                        flushBytes(state);
                    if (!controlWord(word, hasParameter, parameter, state, skipChars))
                        return false;
                    continue;
                }
                if (next == u'\'') {
                    if (i + 3 >= n)
                        break; // the text ends inside \'xx
                    const int high = hexValue(m_in.at(i + 2));
                    const int low = hexValue(m_in.at(i + 3));
                    if (high < 0 || low < 0) {
                        // Passes only the backslash and the apostrophe. The next two characters
                        // are read again in the normal way, since one of them may be a brace that
                        // closes the group.
                        i += 2; // not a byte: the escape is left out
                        continue;
                    }
                    // For example \'e8 gives 14 * 16 + 8 = 232, which is "č" in code page 1250.
                    const int byte = high * 16 + low;
                    i += 4;
                    if (skipChars > 0) {
                        --skipChars;
                        continue;
                    }
                    // Bytes are gathered, not decoded one by one, because a double-byte page needs
                    // both: \'82\'a0 is a single character in 932.
                    m_bytes.append(char(byte));
                    continue;
                }
                // Control symbols.
                i += 2;
                if (skipChars > 0) {
                    --skipChars;
                    continue;
                }
                flushBytes(state);
                switch (next.unicode()) {
                case '\\':
                case '{':
                case '}':
                    addText(QString(next), state);
                    break;
                case '~':
                    addText(QString(QChar(0x00A0)), state);
                    break;
                case '_':
                    addText(QString(QChar(0x2011)), state);
                    break;
                // Also reached for the \* already seen after an opening brace, where setting Skip
                // again changes nothing. It holds to the end of the group.
                case '*':
                    state.destination = State::Destination::Skip;
                    break;
                // A backslash before a raw line break means \par. With \r\n the \r is taken here
                // and the leftover \n is dropped as a raw line break, so one paragraph ends, not
                // two.
                case '\r':
                case '\n':
                    paragraph(state);
                    break;
                default: // \- optional hyphen, \: index entries and the like
                    break;
                }
                continue;
            }
            ++i;
            // Raw line breaks only lay out the RTF source. They are passed before the skip count
            // and the flush, so they use up no fallback character and do not split a double-byte
            // character wrapped across lines.
            if (c == u'\r' || c == u'\n' || c == QChar(0))
                continue;
            if (skipChars > 0) {
                --skipChars;
                continue;
            }
            flushBytes(state);
            addText(QString(c), state);
        }
        // The end of the text (or of the document group) closes every open group.
        flushBytes(state);
        // Lets the sink write out what it still buffers; without this call the document would lose
        // its last run when no \par follows it.
        m_sink.finish();
        return true;
    }

private:
    static int hexValue(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    // Limited to ASCII on purpose: QChar::isLetter would draw a "č" that directly follows \b into
    // the control word.
    static bool isAsciiLetter(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    }

    // While the font table is read, the charset of the entry being built counts, since its name
    // may itself hold \'xx bytes. Elsewhere the chosen font's page counts, or the document's when
    // the font is unknown or has page 0.
    int codePageOf(const State& state) const
    {
        if (state.destination == State::Destination::FontTable)
            return m_fontCodePage != 0 ? m_fontCodePage : m_codePage;
        if (state.font >= 0) {
            auto it = m_fonts.find(state.font);
            if (it != m_fonts.end() && it->codePage != 0)
                return it->codePage;
        }
        return m_codePage;
    }

    // Decodes the gathered \'xx bytes with the current font's page. It must run before the font or
    // destination changes and before other text is added, or the bytes get the wrong page or land
    // out of order.
    void flushBytes(const State& state)
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        addText(m_decoders.decode(codePageOf(state), bytes), state);
    }

    // Routes text by destination: shown text to the sink, font names and colour separators to the
    // table being read, the rest nowhere.
    void addText(const QString& text, const State& state)
    {
        switch (state.destination) {
        case State::Destination::Text:
            m_pendingSurrogate = 0; // a high surrogate without its pair is dropped
            if (state.hidden)
                break;
            for (QChar c : text) {
                if (c.unicode() < 0x20 && c != u'\t') {
                    // Control characters are no text (a \u0, a decoded NUL).
                    QString clean = text;
                    clean.removeIf([](QChar x) { return x.unicode() < 0x20 && x != u'\t'; });
                    if (!clean.isEmpty())
                        m_sink.text(clean, state);
                    return;
                }
            }
            m_sink.text(text, state);
            break;
        case State::Destination::FontTable:
            // Names arrive mostly a character at a time and are collected until the semicolon. In
            // {\f1\fcharset238 Arial;} the \f1 opens the entry, the semicolon stores "Arial" with
            // page 1250, and the closing brace finds nothing left to store.
            m_fontName += text;
            if (m_fontName.contains(u';')) {
                m_fontName = m_fontName.left(m_fontName.indexOf(u';'));
                finishFont();
                m_fontDone = true;
            }
            break;
        case State::Destination::ColourTable:
            for (QChar c : text) {
                if (c == u';') {
                    // An entry without components becomes an invalid colour, meaning automatic,
                    // which keeps it apart from black. {\colortbl ;\red255\green0\blue0;} gives an
                    // invalid entry 0 and red as entry 1, so \cf1 is red.
                    m_colours.push_back(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
                    m_red = m_green = m_blue = 0;
                    m_colourSet = false;
                }
            }
            break;
        case State::Destination::Skip:
            break;
        }
    }

    // Stores the open font entry. Text gathered while none is open, before the first \f or after a
    // semicolon, is thrown away.
    void finishFont()
    {
        if (m_fontDone || m_fontIndex < 0) {
            m_fontName.clear();
            return;
        }
        // A font number that occurs twice overwrites the earlier entry.
        FontEntry& entry = m_fonts[m_fontIndex];
        entry.name = m_fontName.trimmed();
        entry.codePage = m_fontCodePage;
        m_fontName.clear();
        m_fontDone = true;
    }

    void paragraph(State& state)
    {
        // A backslash before a line break gets here from parse without passing controlWord, so
        // line breaks inside the tables or a skipped group must be turned away here.
        if (state.destination != State::Destination::Text)
            return;
        m_sink.paragraphEnd(state);
        m_sink.paragraphStart();
    }

    // Applies one control word, looking at the destination first: a skipped group ignores them
    // all, the font and colour tables know just their own words, and the long chain below serves
    // shown text.
    bool controlWord(const QString& word, bool hasParameter, qint64 parameter, State& state,
                     int& skipChars)
    {
        // A switch without a parameter turns on: \b and \b1 set bold, \b0 clears it.
        const bool on = !hasParameter || parameter != 0;
        const int value = int(qBound<qint64>(-kMaxParameter, parameter, kMaxParameter));

        if (state.destination == State::Destination::Skip)
            return true;
        if (state.destination == State::Destination::FontTable) {
            // A new \f also closes the entry before it, so tables that list fonts without a group
            // for each are read too. The page goes back to 0 so that the previous font's charset
            // is not carried over.
            if (word == QLatin1String("f")) {
                finishFont();
                m_fontIndex = value;
                m_fontCodePage = 0;
                m_fontDone = false;
            } else if (word == QLatin1String("fcharset")) {
                m_fontCodePage = codePageOfCharset(value);
            } else if (word == QLatin1String("cpg")) {
                m_fontCodePage = value;
            } else if (word == QLatin1String("u")) {
                unicodeChar(value, state, skipChars);
            } else if (word == QLatin1String("uc")) {
                state.unicodeSkip = qBound(0, value, 16);
            }
            // Font families (\fswiss...) and pitch do not matter here; \panose and
            // \falt sit in their own {\*...} groups.
            return true;
        }
        if (state.destination == State::Destination::ColourTable) {
            if (word == QLatin1String("red"))
                m_red = qBound(0, value, 255), m_colourSet = true;
            else if (word == QLatin1String("green"))
                m_green = qBound(0, value, 255), m_colourSet = true;
            else if (word == QLatin1String("blue"))
                m_blue = qBound(0, value, 255), m_colourSet = true;
            return true;
        }

        if (word == QLatin1String("rtf") || word == QLatin1String("ansi")) {
            return true;
        } else if (word == QLatin1String("ansicpg")) {
            if (value > 0)
                m_codePage = value;
        } else if (word == QLatin1String("deff")) {
            // Remembered for \plain, which returns to this font, and used at once when no font has
            // been chosen yet.
            m_defaultFont = value;
            if (state.font < 0)
                state.font = value;
        } else if (word == QLatin1String("fonttbl")) {
            state.destination = State::Destination::FontTable;
            // No entry is open until the first \f, so text ahead of it creates no font.
            m_fontIndex = -1;
            m_fontDone = true;
        } else if (word == QLatin1String("colortbl")) {
            state.destination = State::Destination::ColourTable;
            m_colours.clear();
            m_colourSet = false;
        } else if (isDestinationSkipped(word)) {
            state.destination = State::Destination::Skip;
        } else if (word == QLatin1String("b")) {
            state.bold = on;
        } else if (word == QLatin1String("i")) {
            state.italic = on;
        } else if (word == QLatin1String("ul")) {
            state.underline = on;
        } else if (word == QLatin1String("ulnone")) {
            state.underline = false;
        } else if (word == QLatin1String("f")) {
            state.font = value;
        } else if (word == QLatin1String("fs")) {
            // Zero or less leaves the size as it was; the cap of 3276 half-points is 1638 points.
            if (value > 0)
                state.halfPoints = qMin(value, 3276);
        } else if (word == QLatin1String("cf")) {
            state.colour = qMax(value, 0);
        } else if (word == QLatin1String("plain")) {
            state.bold = state.italic = state.underline = state.hidden = false;
            state.font = m_defaultFont;
            state.halfPoints = 0;
            state.colour = 0;
        } else if (word == QLatin1String("pard")) {
            state.alignment = Qt::AlignLeft;
        } else if (word == QLatin1String("ql")) {
            state.alignment = Qt::AlignLeft;
        } else if (word == QLatin1String("qc")) {
            state.alignment = Qt::AlignHCenter;
        } else if (word == QLatin1String("qr")) {
            state.alignment = Qt::AlignRight;
        } else if (word == QLatin1String("qj")) {
            state.alignment = Qt::AlignJustify;
        } else if (word == QLatin1String("v")) {
            state.hidden = on;
        } else if (word == QLatin1String("par") || word == QLatin1String("row") ||
                   word == QLatin1String("page") || word == QLatin1String("sect")) {
            // Table rows, pages and sections of other programs' documents end a paragraph.
            paragraph(state);
        } else if (word == QLatin1String("line")) {
            // A line break within the paragraph: the document keeps it as a line separator, and
            // RtfToPlainText turns it into a newline.
            addText(QString(QChar::LineSeparator), state);
        } else if (word == QLatin1String("tab") || word == QLatin1String("cell")) {
            // A table cell ends in a tab, so the cells of one row stay apart on one line.
            addText(QStringLiteral("\t"), state);
        } else if (word == QLatin1String("uc")) {
            state.unicodeSkip = qBound(0, value, 16);
        } else if (word == QLatin1String("u")) {
            unicodeChar(value, state, skipChars);
        } else if (word == QLatin1String("emdash")) {
            addText(QString(QChar(0x2014)), state);
        } else if (word == QLatin1String("endash")) {
            addText(QString(QChar(0x2013)), state);
        } else if (word == QLatin1String("bullet")) {
            addText(QString(QChar(0x2022)), state);
        } else if (word == QLatin1String("lquote")) {
            addText(QString(QChar(0x2018)), state);
        } else if (word == QLatin1String("rquote")) {
            addText(QString(QChar(0x2019)), state);
        } else if (word == QLatin1String("ldblquote")) {
            addText(QString(QChar(0x201C)), state);
        } else if (word == QLatin1String("rdblquote")) {
            addText(QString(QChar(0x201D)), state);
        }
        // Unknown words are ignored.
        return true;
    }

    void unicodeChar(int value, State& state, int& skipChars)
    {
        flushBytes(state);
        // The parameter is a signed 16-bit number, so codes above 32767 arrive negative: -3913 +
        // 65536 = 61623, which is U+F0B7.
        char16_t code = char16_t(value < 0 ? value + 65536 : value);
        // Set before the surrogate returns, as each half has its own fallback. Skipped characters
        // never reach addText, so the high half survives until its partner comes.
        skipChars = state.unicodeSkip;
        if (QChar::isHighSurrogate(code)) {
            m_pendingSurrogate = code;
            return;
        }
        if (QChar::isLowSurrogate(code)) {
            if (m_pendingSurrogate != 0) {
                const QChar pair[2] = {QChar(m_pendingSurrogate), QChar(code)};
                m_pendingSurrogate = 0;
                addText(QString(pair, 2), state);
            }
            return;
        }
        addText(QString(QChar(code)), state);
    }

    const QString& m_in;
    RtfSink& m_sink;
    Decoders m_decoders;
    // Bytes of \'xx escapes not yet decoded; they belong to the current state.
    QByteArray m_bytes;
    int m_codePage = kDefaultCodePage;
    int m_defaultFont = -1;
    char16_t m_pendingSurrogate = 0;

    // Font table being read.
    int m_fontIndex = -1;
    int m_fontCodePage = 0;
    // True while no entry is open, which makes finishFont discard the collected name.
    bool m_fontDone = true;
    QString m_fontName;

    // Colour table being read.
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;

public:
    // Public for DocumentSink::format, which reads both tables while the text is still being
    // parsed; a font or colour defined after the text that uses it is not found.
    QHash<int, FontEntry> m_fonts;
    std::vector<QColor> m_colours;
};

// Builds a QTextDocument. A \par ends a paragraph; the next paragraph is only
// opened when something follows, so the closing \par every writer puts after the
// last paragraph does not leave an empty line behind. The whole text is inserted
// as one edit: a document that is laid out (a printout's, an edit's) lays out its
// changed paragraphs once at the end, instead of one long paragraph again for
// every run added to it, which grew with the square of its length.
class DocumentSink : public RtfSink {
public:
    // Opens the edit block that the destructor closes, so the sink must be destroyed before the
    // document is used further.
    explicit DocumentSink(QTextDocument& document) : m_cursor(&document)
    {
        m_cursor.beginEditBlock();
    }
    ~DocumentSink() override { m_cursor.endEditBlock(); }
    // A copy would end the same edit block a second time.
    DocumentSink(const DocumentSink&) = delete;
    DocumentSink& operator=(const DocumentSink&) = delete;
    // Set after construction, as the parser itself needs the sink first. format uses it unchecked,
    // so it must be set before parse.
    RtfParser* parser = nullptr;

    void text(const QString& run, const State& state) override
    {
        // The pending block has to exist before the alignment is set, or the alignment would land
        // on the paragraph before. No run is buffered at this point, since paragraphEnd flushed
        // it.
        openPendingParagraph();
        applyAlignment(state);
        // Text arrives a character at a time; it is inserted in runs of one format.
        if (!m_run.isEmpty() && !sameCharacterFormat(state, m_runState))
            flushRun();
        m_run += run;
        m_runState = state;
    }
    void paragraphEnd(const State& state) override
    {
        flushRun();
        // Opens the block even without text, which keeps empty paragraphs: "a\par\par b" gives the
        // blocks "a", an empty one and "b".
        openPendingParagraph();
        applyAlignment(state);
    }
    void paragraphStart() override { m_pendingParagraph = true; }
    void finish() override { flushRun(); }

private:
    // Compares exactly the fields that format uses. A field added there must be added here too, or
    // text in different formats would be inserted as one run with a single format.
    static bool sameCharacterFormat(const State& a, const State& b)
    {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
               a.font == b.font && a.halfPoints == b.halfPoints && a.colour == b.colour;
    }
    void flushRun()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, format(m_runState));
        m_run.clear();
    }

    void openPendingParagraph()
    {
        if (!m_pendingParagraph)
            return;
        m_pendingParagraph = false;
        m_cursor.insertBlock(QTextBlockFormat());
        // The new block has a fresh format and not the previous alignment, so the cached value
        // must go back to left with it.
        m_blockAlignment = Qt::AlignLeft;
    }
    void applyAlignment(const State& state)
    {
        // Text comes a character at a time; the cached alignment saves a block format change for
        // each one.
        if (state.alignment == m_blockAlignment)
            return;
        QTextBlockFormat block = m_cursor.blockFormat();
        block.setAlignment(state.alignment);
        m_cursor.setBlockFormat(block);
        m_blockAlignment = state.alignment;
    }
    QTextCharFormat format(const State& state) const
    {
        QTextCharFormat f;
        f.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state.italic);
        f.setFontUnderline(state.underline);
        if (state.font >= 0) {
            auto it = parser->m_fonts.find(state.font);
            // A font missing from the table or without a name sets no family, so the document's
            // default font shows.
            if (it != parser->m_fonts.end() && !it->name.isEmpty())
                f.setFontFamilies(QStringList{it->name});
        }
        if (state.halfPoints > 0)
            f.setFontPointSize(state.halfPoints / 2.0);
        // Entry 0 of the table is usually empty: the automatic colour.
        if (size_t(state.colour) < parser->m_colours.size()) {
            const QColor colour = parser->m_colours[size_t(state.colour)];
            if (colour.isValid())
                f.setForeground(colour);
        }
        return f;
    }

    QTextCursor m_cursor;
    QString m_run;
    State m_runState;
    bool m_pendingParagraph = false;
    Qt::Alignment m_blockAlignment = Qt::AlignLeft;
};

// Delays breaks as DocumentSink does, with a newline in place of a block: "a\par\par b\par" gives
// "a", an empty line and "b", with no newline at the end.
class PlainTextSink : public RtfSink {
public:
    QString result;
    void text(const QString& run, const State&) override
    {
        if (m_pendingParagraph) {
            result += u'\n';
            m_pendingParagraph = false;
        }
        result += run;
    }
    void paragraphEnd(const State&) override
    {
        // A second \par with no text in between writes the newline owed by the first, so the empty
        // line is kept.
        if (m_pendingParagraph) {
            result += u'\n';
            m_pendingParagraph = false;
        }
    }
    void paragraphStart() override { m_pendingParagraph = true; }

private:
    bool m_pendingParagraph = false;
};

// ---- writer

void appendText(QString& out, const QString& text)
{
    // Appends text escaped for RTF. Both converters are stateless, so characters converted one by
    // one do not affect each other.
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += u'\\';
            out += c;
        } else if (u == '\t') {
            // The space ends the control word; without it a following "x" would make it \tabx. The
            // reader takes this space away again.
            out += QLatin1String("\\tab ");
        } else if (u == 0x2028) {
            out += QLatin1String("\\line ");
        } else if (u == 0x00A0) {
            out += QLatin1String("\\~");
        } else if (u == 0xFFFC || u < 0x20) {
            // objects and control characters have no place in the text
        } else if (u < 0x80) {
            out += c;
        } else {
            // Letters of the code page as \'xx, so that older readers show them;
            // anything else as \uN with "?" for readers without Unicode.
            const QByteArray bytes = encoder.encode(QStringView(&c, 1));
            // The encoder puts a substitute byte for a character the page lacks, so the size alone
            // proves nothing; only a byte that decodes back to the same character is used.
            if (!c.isSurrogate() && bytes.size() == 1 &&
                QString(decoder.decode(bytes)) == QStringView(&c, 1)) {
                // Two hex digits padded with zero, for example "č" as \'e8.
                out += QStringLiteral("\\'%1").arg(uchar(bytes.at(0)), 2, 16, QLatin1Char('0'));
            } else {
                out += QStringLiteral("\\u%1?").arg(qint16(u));
            }
        }
    }
}

// Takes the first name of the family list, then the single family property, then the document's
// default font.
QString familyOf(const QTextCharFormat& format, const QTextDocument& document)
{
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.first().isEmpty())
            return families.first();
    }
    const QString family = format.stringProperty(QTextFormat::FontFamily);
    if (!family.isEmpty())
        return family;
    return document.defaultFont().family();
}

// Uses the format's point size, then its pixel size, then the same two of the default font, and 12
// points at last. Pixels count as 0.75 point: 16 pixels are 12 points and give 24.
int halfPointsOf(const QTextCharFormat& format, const QTextDocument& document)
{
    double points = 0;
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        points = format.fontPointSize();
    else if (format.hasProperty(QTextFormat::FontPixelSize) &&
             format.intProperty(QTextFormat::FontPixelSize) > 0)
        points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    else if (document.defaultFont().pointSizeF() > 0)
        points = document.defaultFont().pointSizeF();
    else if (document.defaultFont().pixelSize() > 0)
        points = document.defaultFont().pixelSize() * 0.75;
    else
        points = 12;
    // At least 1, because the reader ignores \fs0. Half sizes survive: 10.5 points become 21.
    return qMax(1, qRound(points * 2));
}

QString fontNameForTable(const QString& family)
{
    QString name = family;
    // A semicolon ends the name in the font table, so one inside the name would cut it short.
    name.remove(u';');
    QString out;
    appendText(out, name);
    return out;
}

} // namespace

// Replaces the document's content. Text that does not start as RTF is set as plain text instead.
void LoadRtf(QTextDocument& document, const QString& rtf)
{
    document.clear();
    {
        // The inner block destroys the sink, and so ends its edit block, before the fallback below
        // changes the document.
        DocumentSink sink(document);
        RtfParser parser(rtf, sink);
        sink.parser = &parser;
        if (parser.parse())
            return;
    }
    document.clear();
    QString text = rtf;
    // The pair is replaced first; otherwise its \r and \n would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    document.setPlainText(text);
}

// Writes the blocks into the body, with a format word only where the format differs from the last
// one written, and then puts the header in front, since the fonts and colours are known only by
// then.
QString SaveRtf(const QTextDocument& document)
{
    QStringList fonts;
    std::vector<QColor> colours;
    auto fontIndex = [&](const QString& family) {
        qsizetype index = fonts.indexOf(family);
        if (index < 0) {
            fonts.append(family);
            index = fonts.size() - 1;
        }
        return int(index);
    };
    // Returns 0 for text without a colour of its own, otherwise the table position plus one, since
    // the table starts with an empty entry. The first colour met is therefore \cf1. Transparency
    // is not kept.
    auto colourIndex = [&](const QTextCharFormat& format) {
        if (!format.hasProperty(QTextFormat::ForegroundBrush) ||
            format.foreground().style() == Qt::NoBrush)
            return 0;
        const QRgb rgb = format.foreground().color().rgb();
        for (size_t k = 0; k < colours.size(); ++k) {
            if (colours[k].rgb() == rgb)
                return int(k) + 1;
        }
        colours.push_back(QColor(rgb));
        return int(colours.size());
    };

    // Entered first, so that the default font gets number 0, the one \deff0 names.
    fontIndex(document.defaultFont().family());
    QString body;
    bool bold = false, italic = false, underline = false;
    // The -1 values match no real font or size, so the first text writes both. All these values
    // run on across paragraphs, because \pard does not reset character format.
    int font = -1, halfPoints = -1, colour = 0;
    // True after a control word: text that follows needs a space first, while another control word
    // does not.
    bool needDelimiter = false;
    auto word = [&](const QString& w) {
        body += w;
        needDelimiter = true;
    };

    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Clears the alignment of the paragraph before, so left-aligned paragraphs need no word of
        // their own.
        word(QStringLiteral("\\pard"));
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            word(QStringLiteral("\\qc"));
        else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
            word(QStringLiteral("\\qr"));
        else if (alignment & Qt::AlignJustify)
            word(QStringLiteral("\\qj"));

        auto applyFormat = [&](const QTextCharFormat& format) {
            const int f = fontIndex(familyOf(format, document));
            if (f != font)
                word(QStringLiteral("\\f%1").arg(font = f));
            const int h = halfPointsOf(format, document);
            if (h != halfPoints)
                word(QStringLiteral("\\fs%1").arg(halfPoints = h));
            const int c = colourIndex(format);
            if (c != colour)
                word(QStringLiteral("\\cf%1").arg(colour = c));
            // RTF bold is on or off here: DemiBold and heavier are written as bold, lighter
            // weights as normal.
            const bool b = format.fontWeight() >= QFont::DemiBold;
            if (b != bold)
                word((bold = b) ? QStringLiteral("\\b") : QStringLiteral("\\b0"));
            const bool it = format.fontItalic();
            if (it != italic)
                word((italic = it) ? QStringLiteral("\\i") : QStringLiteral("\\i0"));
            const bool u = format.fontUnderline();
            if (u != underline)
                word((underline = u) ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone"));
        };

        bool any = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            applyFormat(fragment.charFormat());
            if (needDelimiter)
                body += u' ';
            needDelimiter = false;
            appendText(body, fragment.text());
            any = true;
        }
        // An empty paragraph has no fragment to take a format from, so the block's own character
        // format is written before its \par.
        if (!any)
            applyFormat(block.charFormat());
        word(QStringLiteral("\\par"));
        // The line break ends the word \par and the reader drops it, so no space is needed.
        body += QLatin1String("\r\n");
        needDelimiter = false;
    }

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl");
    // The name is filled in by the last arg, so a percent sign in it is not taken for a
    // placeholder. Charset 238 matches the 1250 bytes that appendText writes.
    for (qsizetype k = 0; k < fonts.size(); ++k)
        out +=
            QStringLiteral("{\\f%1\\fnil\\fcharset238 %2;}").arg(k).arg(fontNameForTable(fonts[k]));
    out += QLatin1String("}\r\n");
    if (!colours.empty()) {
        // The leading semicolon is the empty entry 0, the automatic colour, and the reason
        // colourIndex counts from 1.
        out += QLatin1String("{\\colortbl ;");
        for (const QColor& c : colours)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;")
                       .arg(c.red())
                       .arg(c.green())
                       .arg(c.blue());
        out += QLatin1String("}\r\n");
    }
    out += QLatin1String("\\viewkind4\\uc1");
    out += body;
    out += QLatin1String("}\r\n");
    return out;
}

// Builds RTF in a single font and size, with one paragraph per line of text. Empty text gives one
// empty paragraph, and a newline at the end gives an empty last one.
QString PlainTextRtf(const QString& text, const QString& family, int points)
{
    QString out =
        QStringLiteral(
            "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fnil\\fcharset238 ") +
        fontNameForTable(family) + QStringLiteral(";}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs") +
        QString::number(points * 2) + QLatin1Char(' ');
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(u'\r', u'\n');
    const QStringList paragraphs = lines.split(u'\n');
    for (const QString& line : paragraphs) {
        appendText(out, line);
        out += QLatin1String("\\par\r\n");
    }
    out += QLatin1String("}\r\n");
    return out;
}

// Text that is not RTF comes back unchanged. Otherwise lines and paragraphs both end in a plain
// newline and can no longer be told apart.
QString RtfToPlainText(const QString& rtf)
{
    PlainTextSink sink;
    RtfParser parser(rtf, sink);
    if (!parser.parse())
        return rtf;
    QString text = sink.result;
    text.replace(QChar::LineSeparator, u'\n');
    // Non-breaking spaces, from \~ or from the text itself, become ordinary spaces.
    text.replace(QChar(0x00A0), u' ');
    return text;
}
