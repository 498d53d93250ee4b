/*
 * Turns a semicolon-separated text file of postal codes into the new content of table Mista. The
 * reader builds the complete list in memory, and the import goes on to the database only when that
 * list carries no error, so a rejected file costs no rows. Within the reader, one pass of a record
 * splitter feeds a lambda that finds two columns in the first record and collects distinct places
 * from the rest. Problems with the file travel as text in the result; database errors travel as
 * exceptions.
 */
#include "store/PostalCodes.h"

#include "store/Connection.h"
#include "store/TextCodec.h"
#include "store/Transaction.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

// The published list is about 1 MB; anything far larger is not that list.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// Splits ";"-separated records; quoted fields may hold ";", doubled quotes and
// line breaks. Calls `record` for every record; stops when it returns false.
template <typename F> void forEachRecord(const QString& text, F record)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote, so "a""b" yields a"b; a
                // single one ends the quoted part.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character; in 5"x it stays an ordinary
        // character.
        if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one line end; otherwise the LF would produce an extra record with
            // one empty field.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            fields << field;
            field.clear();
            fieldStarted = false;
            if (!record(fields))
                return;
            fields.clear();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Delivers a last record that has no line end. After a final line break both conditions are
    // false, so no empty record follows.
    if (fieldStarted || !fields.isEmpty()) {
        fields << field;
        record(fields);
    }
}

QString withoutSpaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

} // namespace

PostalCodeList readPostalCodeList(const QString& path)
{
    PostalCodeList out;
    const QString name = QStringLiteral("Soubor ") + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = name + QStringLiteral(" nelze otevřít.");
        return out;
    }
    // Tested before reading, so an oversized file is not loaded into memory.
    if (file.size() > kMaxFileSize) {
        out.error = name + QStringLiteral(" není seznam PSČ České pošty (je příliš velký).");
        return out;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty()) {
        out.error = name + QStringLiteral(" je prázdný.");
        return out;
    }
    if (bytes.contains('\0')) {
        out.error = name + QStringLiteral(" není textový soubor CSV.");
        return out;
    }

    const QString text = TextCodec::decode(bytes);
    // -1 means not found and is tested again after the pass, which also covers a text without a
    // usable header.
    int pscColumn = -1;
    int postColumn = -1;
    bool header = true;
    QSet<QString> seen;
    forEachRecord(text, [&](const QStringList& fields) {
        if (header) {
            header = false;
            // Columns are found by title, so their order and any additional columns do not matter.
            for (int i = 0; i < fields.size(); ++i) {
                const QString title = fields.at(i).trimmed();
                if (title.compare(QLatin1String("PSC"), Qt::CaseInsensitive) == 0)
                    pscColumn = i;
                else if (title.compare(QLatin1String("NAZPOST"), Qt::CaseInsensitive) == 0)
                    postColumn = i;
            }
            // False ends the pass at the header, so the rows of an unsuitable file are not split
            // at all.
            return pscColumn >= 0 && postColumn >= 0;
        }
        // With the columns at 1 and 2, a record needs at least three fields; this keeps both at()
        // calls in range.
        if (fields.size() <= std::max(pscColumn, postColumn))
            return true; // a short or blank line
        const QString psc = withoutSpaces(fields.at(pscColumn));
        QString misto = fields.at(postColumn).trimmed();
        // Some copies of the list carry the capital Ž as the ISO-8859-2 byte, which
        // windows-1250 reads as "®"; no Czech place name contains that sign.
        misto.replace(QChar(0x00AE), QChar(0x017D));
        if (psc.isEmpty() || misto.isEmpty())
            return true;
        // The code has lost its whitespace, so the first line break in the key always ends it and
        // two different pairs cannot collide. One code with two post offices stays two places.
        const QString key = psc + QLatin1Char('\n') + misto;
        if (!seen.contains(key)) {
            seen.insert(key);
            out.places.append(PostalPlace{psc, misto});
        }
        return true;
    });

    if (pscColumn < 0 || postColumn < 0) {
        QStringList missing;
        if (pscColumn < 0)
            missing << QStringLiteral("PSC");
        if (postColumn < 0)
            missing << QStringLiteral("NAZPOST");
        out.error = name + QStringLiteral(" není seznam PSČ České pošty (chybí ") +
                    (missing.size() == 1
                         ? QStringLiteral("sloupec ") + missing.first()
                         : QStringLiteral("sloupce ") + missing.join(QLatin1String(" a "))) +
                    QStringLiteral(").");
        out.places.clear();
        return out;
    }
    if (out.places.isEmpty()) {
        out.error = name + QStringLiteral(" neobsahuje žádné PSČ.");
        return out;
    }
    // Compares by character code, not by Czech alphabet: a name starting with Č sorts after one
    // starting with Z.
    std::sort(out.places.begin(), out.places.end(), [](const PostalPlace& a, const PostalPlace& b) {
        if (a.psc != b.psc)
            return a.psc < b.psc;
        return a.misto < b.misto;
    });
    return out;
}

void replacePostalCodes(Connection& global, const QList<PostalPlace>& places)
{
    Transaction replace(global, Transaction::Mode::Immediate);
    // An empty `places` would leave the table empty; the import below cannot pass one, because the
    // reader reports it as an error.
    global.execute(QStringLiteral("DELETE FROM Mista"));
    for (const PostalPlace& place : places) {
        global.execute(
            QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES (:Psc, :Misto)"),
            {{QStringLiteral("Psc"), place.psc}, {QStringLiteral("Misto"), place.misto}});
    }
    replace.commit();
}

int importPostalCodes(Connection& global, const QString& path, QString* error)
{
    const PostalCodeList list = readPostalCodeList(path);
    if (!list.ok()) {
        if (error)
            *error = list.error;
        return -1;
    }
    // An exception from here leaves *error as the caller had it.
    replacePostalCodes(global, list.places);
    if (error)
        error->clear();
    return int(list.places.size());
}
