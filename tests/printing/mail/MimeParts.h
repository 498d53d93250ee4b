/*
 * Turns the raw bytes of a sent message back into headers and decoded parts that tests can
 * compare. parseMime splits the message at the first blank line, reads the headers and cuts the
 * body at the lines of the boundary; each part then goes through the same header reader and is
 * decoded by its own transfer encoding. Encoded words in header values stay as sent until a caller
 * passes them to decodeWords, which fileName does by itself.
 */
#pragma once

// The tests' own reading of a sent message: headers, the parts of a
// multipart/mixed body and their decoded bytes.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

struct MimePart {
    QMap<QByteArray, QByteArray> headers; // lower-case names, unfolded values
    QByteArray body;                      // decoded (base64, quoted-printable)
    QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
    QString fileName() const;
};

struct MimeMessage {
    QMap<QByteArray, QByteArray> headers;
    QList<MimePart> parts; // multipart/mixed parts in order; the whole body otherwise
    QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
};

// RFC 2047 words (=?UTF-8?B?...?= and =?UTF-8?Q?...?=) decoded and joined.
inline QString decodeWords(const QByteArray& value)
{
    // The tail of the pattern swallows the blanks between two neighbouring encoded words, which
    // RFC 2047 does not count as text: "=?UTF-8?Q?a?= =?UTF-8?Q?b?=" reads as "ab". A blank before
    // ordinary text stays.
    static const QRegularExpression word(
        QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?=(\\s+(?==\\?))?"));
    QString text = QString::fromLatin1(value);
    QString out;
    qsizetype last = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        QByteArray bytes = m.captured(3).toLatin1();
        if (m.captured(2).toUpper() == QLatin1String("B")) {
            bytes = QByteArray::fromBase64(bytes);
        } else {
            // Underscores become blanks before the =XX codes are decoded; the other way round a
            // real underscore sent as =5F would turn into a blank as well.
            bytes.replace('_', ' ');
            bytes = QByteArray::fromPercentEncoding(bytes, '=');
        }
        out += QString::fromUtf8(bytes);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

inline QMap<QByteArray, QByteArray> readHeaders(const QByteArray& block)
{
    QMap<QByteArray, QByteArray> headers;
    QByteArray name;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.isEmpty())
            continue;
        // A line that starts with a blank or tab continues the header before it and is joined to
        // it by one blank.
        if ((l.startsWith(' ') || l.startsWith('\t')) && !name.isEmpty()) {
            headers[name] += ' ' + l.trimmed();
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        if (colon <= 0)
            continue;
        name = l.left(colon).trimmed().toLower();
        // A header that comes twice keeps its last value.
        headers[name] = l.mid(colon + 1).trimmed();
    }
    return headers;
}

inline QByteArray decodeBody(const QByteArray& body, const QByteArray& encoding)
{
    const QByteArray e = encoding.toLower();
    if (e == "base64")
        return QByteArray::fromBase64(body);
    if (e == "quoted-printable") {
        QByteArray joined = body;
        // An equals sign at the end of a line is a soft break put in by the encoder, so it goes
        // together with the line end before the =XX codes are decoded.
        joined.replace("=\r\n", "");
        return QByteArray::fromPercentEncoding(joined, '=');
    }
    return body;
}

inline MimeMessage parseMime(const QByteArray& raw)
{
    MimeMessage msg;
    const qsizetype split = raw.indexOf("\r\n\r\n");
    msg.headers = readHeaders(raw.left(split));
    const QByteArray body = raw.mid(split + 4);
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto m = boundaryRe.match(QString::fromLatin1(msg.header("content-type")));
    // Without a boundary the whole body becomes the only part, with the headers of the message.
    if (!m.hasMatch()) {
        MimePart whole;
        whole.headers = msg.headers;
        whole.body = decodeBody(body, msg.header("content-transfer-encoding"));
        msg.parts << whole;
        return msg;
    }
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    const QList<QByteArray> chunks = body.split('\n'); // rebuilt below by delimiter lines
    QByteArray current;
    bool inside = false;
    const auto flush = [&] {
        if (!inside)
            return;
        const qsizetype headEnd = current.indexOf("\r\n\r\n");
        MimePart part;
        part.headers = readHeaders(current.left(headEnd));
        QByteArray content = current.mid(headEnd + 4);
        // The line end just before a delimiter belongs to the delimiter. Left in, it would add two
        // bytes to an unencoded body.
        if (content.endsWith("\r\n"))
            content.chop(2);
        part.body = decodeBody(content, part.header("content-transfer-encoding"));
        msg.parts << part;
        current.clear();
    };
    for (const QByteArray& line : chunks) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l == delimiter || l == delimiter + "--") {
            flush();
            // The closing delimiter with its two extra dashes ends collecting, so text before the
            // first delimiter and after the last is dropped.
            inside = l == delimiter;
            continue;
        }
        if (inside)
            current += l + "\r\n";
    }
    return msg;
}

inline QString MimePart::fileName() const
{
    static const QRegularExpression nameRe(QStringLiteral("filename=\"([^\"]*)\""));
    const auto m = nameRe.match(QString::fromLatin1(header("content-disposition")));
    return m.hasMatch() ? decodeWords(m.captured(1).toLatin1()) : QString();
}
