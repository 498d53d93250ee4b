/*
 * Builds ZIP archives from name and content pairs and reads them back into a map, so a test can
 * set up an archive and inspect one with the same entry type. Writing goes through libzip's
 * deferred model: entries are only registered in the loop, and the file is produced when the
 * archive is closed. A third helper builds the INI text that describes a backed-up firm, ready to
 * be stored as an entry.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <zip.h>

// Archives for the backup tests, written and read with the ZIP library directly
// (entry names exactly as given, including hostile ones).
namespace zipfiles {

struct Entry {
    QByteArray data;
    int method = 0; // ZIP_CM_STORE, ZIP_CM_DEFLATE, ...
};

inline bool write(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    // An empty entry still allocates one byte, because malloc(0) may return null, while the length
    // handed to libzip stays 0.
    for (const auto& [name, data] : entries) {
        // libzip reads the buffer at zip_close and frees it itself (freep = 1).
        void* copy = ::malloc(size_t(std::max<qsizetype>(data.size(), 1)));
        ::memcpy(copy, data.constData(), size_t(data.size()));
        // From here the source owns the buffer, so it must not be freed or reused in this
        // function.
        zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
        if (!src || zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // Discarding drops the pending entries without writing them, so a failed call leaves
            // no half-filled archive.
            zip_discard(za);
            return false;
        }
    }
    // The real writing happens here, so disk errors show up only in this result.
    return zip_close(za) == 0;
}

// Entry name -> contents and compression method; empty when not an archive.
inline QMap<QString, Entry> read(const QString& path)
{
    QMap<QString, Entry> result;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za)
        return result;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        Entry e;
        e.method = st.comp_method;
        e.data.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, e.data.data(), st.size);
            zip_fclose(f);
        }
        // A map keeps one value per name: when an archive repeats a name, the later entry replaces
        // the earlier one.
        result.insert(QString::fromUtf8(st.name), e);
    }
    zip_discard(za);
    return result;
}

inline QByteArray info(const QString& program, const QString& agendaFile, int id,
                       bool shared = false, const QString& name = QStringLiteral("Firma"))
{
    // One flag fills both Global and FRM, since %3 occurs twice. The four texts are filled in a
    // single pass and the ID then takes the remaining %5, so the texts must not contain such
    // markers themselves.
    const QString flag = shared ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("[MAIN]\r\nProgram=%1\r\nFullPath=x.zbf\r\nAgendaFile=%2\r\n"
                          "Global=%3\r\nFRM=%3\r\nName=%4\r\nCreator=Jan\r\n"
                          "DateTime=1.1.2026 10:00\r\nVersion=1.09\r\nID=%5\r\n")
        .arg(program, agendaFile, flag, name)
        .arg(id)
        .toUtf8();
}

} // namespace zipfiles
