#pragma once

#include <QByteArray>
#include <QString>

// The Central European code page (windows-1250) at the program's file
// boundaries; inside, every text is a QString.
class TextCodec {
public:
    static QString fromWindows1250(const QByteArray& bytes);
    // Characters the code page lacks become "?".
    static QByteArray toWindows1250(const QString& text);
    static bool isValidUtf8(const QByteArray& bytes);
    // A text file of unknown encoding: UTF-16 or UTF-32 by their BOM (what Windows
    // saves as "Unicode"), UTF-8 with a BOM or when the bytes are valid UTF-8,
    // otherwise windows-1250. A BOM is removed.
    static QString decode(const QByteArray& bytes);
};
