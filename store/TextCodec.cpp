/*
 * Turns file bytes into QStrings and back, guessing the encoding where it is not known. decode()
 * tries the byte order marks first, then the strict UTF-8 check, and falls back to windows-1250,
 * which has no mark to recognise it by.
 */
#include "store/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString TextCodec::fromWindows1250(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

QByteArray TextCodec::toWindows1250(const QString& text)
{
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

bool TextCodec::isValidUtf8(const QByteArray& bytes)
{
    // Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        // These bounds apply to the second byte only. After E0 it starts at A0, since E0 80 80
        // would be an overlong form; after ED it ends at 9F, since ED A0 80 would be the surrogate
        // U+D800. F4 8F BF BF is U+10FFFF, the last code point.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is invalid; this test must come before the
        // reads of the following bytes.
        if (i + length > n)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

QString TextCodec::decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    // Windows' "Unicode" text: UTF-16 (or UTF-32) with its byte order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE also begins the UTF-32 little-endian mark FF FE 00 00, so Qt looks at the data to
        // tell the two apart.
        if (const std::optional<QStringConverter::Encoding> encoding =
                QStringConverter::encodingForData(bytes)) {
            QStringDecoder decoder(*encoding);
            return decoder.decode(bytes);
        }
    }
    // Has to precede the fallback. A windows-1250 "á" (E1) followed by a plain letter fails here,
    // because E1 announces two continuation bytes; pure ASCII passes and reads the same either
    // way.
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromWindows1250(bytes);
}
