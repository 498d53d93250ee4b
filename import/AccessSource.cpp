#include "import/AccessSource.h"

#include "import/IsolatedCheck.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// mdbtools' header needs glib's types first.
#include <glib.h>
#include <mdbtools.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Texts and memos longer than this (in UTF-8 bytes) are cut.
constexpr size_t kBindSize = 256 * 1024;

void rc4(const unsigned char* key, int keyLength, unsigned char* data, int length)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLength]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int k = 0, i = 0, j = 0; k < length; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[k] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// mdbtools loops and allocates without end on some damaged catalogs (found by
// fuzzing): a copy of this process reads the catalog and every table's columns
// first.
bool catalogReadsSafely(const QByteArray& path)
{
    return passesIsolatedCheck([&path] {
        MdbHandle* mdb = mdb_open(path.constData(), MDB_NOFLAGS);
        if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE))
            return 1;
        for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
                continue;
            MdbTableDef* table = mdb_read_table(entry);
            if (!table || !mdb_read_columns(table))
                return 1;
        }
        return 0;
    });
}

struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using MdbPtr = std::shared_ptr<MdbHandle>;

struct TableCloser {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

class AccessRowReader : public ImportRowReader {
public:
    AccessRowReader(MdbPtr mdb, MdbTableDef* table, const QString& name)
        : m_mdb(std::move(mdb)), m_table(table)
    {
        if (!mdb_read_columns(table))
            throw ImportError(
                QStringLiteral("Sloupce tabulky %1 nelze přečíst, databáze je asi poškozená.")
                    .arg(name));
        const unsigned int count = table->num_cols;
        m_columns.resize(count);
        m_buffers.resize(count);
        m_lengths.assign(count, 0);
        m_raw.resize(count);
        for (unsigned int i = 0; i < count; ++i) {
            MdbColumn* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            m_columns[i] = column;
            if (boundAsText(column->col_type)) {
                m_buffers[i].resize(kBindSize + 1);
                mdb_bind_column(table, int(i + 1), m_buffers[i].data(), &m_lengths[i]);
            }
        }
        mdb_rewind_table(table);
        m_rowCount = table->num_rows;
    }

    bool next() override
    {
        if (!mdb_fetch_row(m_table.get()))
            return false;
        // Fixed-size values straight from the row, before another page is read.
        for (size_t i = 0; i < m_columns.size(); ++i) {
            MdbColumn* column = m_columns[i];
            if (boundAsText(column->col_type))
                continue;
            const int length = column->cur_value_len;
            if (length <= 0 || length > 8 || column->cur_value_start < 0 ||
                size_t(column->cur_value_start) + size_t(length) > sizeof(m_mdb->pg_buf)) {
                m_raw[i].clear();
                continue;
            }
            m_raw[i].assign(m_mdb->pg_buf + column->cur_value_start,
                            m_mdb->pg_buf + column->cur_value_start + length);
        }
        return true;
    }

    QVariant value(int index) const override
    {
        if (index < 0 || size_t(index) >= m_columns.size())
            return {};
        const MdbColumn* column = m_columns[size_t(index)];
        if (boundAsText(column->col_type)) {
            if (m_lengths[size_t(index)] <= 0)
                return {};
            const char* text = m_buffers[size_t(index)].data();
            const size_t length = strnlen(text, kBindSize);
            if (length == 0)
                return {};
            switch (column->col_type) {
            case MDB_BOOL:
                return text[0] != '0';
            case MDB_NUMERIC: {
                bool ok = false;
                const double d = QByteArray(text, qsizetype(length)).toDouble(&ok);
                return ok ? QVariant(d) : QVariant();
            }
            default:
                return QString::fromUtf8(text, qsizetype(length));
            }
        }
        const std::vector<unsigned char>& raw = m_raw[size_t(index)];
        if (raw.empty())
            return {};
        const unsigned char* p = raw.data();
        const size_t n = raw.size();
        switch (column->col_type) {
        case MDB_BYTE:
            return qint64(p[0]);
        case MDB_INT:
            return n >= 2 ? QVariant(qint64(qint16(quint16(p[0] | (p[1] << 8))))) : QVariant();
        case MDB_LONGINT: {
            if (n < 4)
                return {};
            qint32 v;
            std::memcpy(&v, p, 4);
            return qint64(v);
        }
        case MDB_MONEY: {
            if (n < 8)
                return {};
            qint64 v;
            std::memcpy(&v, p, 8);
            return double(v) / 10000.0;
        }
        case MDB_FLOAT: {
            if (n < 4)
                return {};
            float f;
            std::memcpy(&f, p, 4);
            if (!std::isfinite(f))
                return {};
            // The shortest decimal that gives the single back: 0.15, not 0.15000000596.
            char text[32];
            const auto written = std::to_chars(text, text + sizeof text, f);
            double d = f;
            std::from_chars(text, written.ptr, d);
            return d;
        }
        case MDB_DOUBLE: {
            if (n < 8)
                return {};
            double d;
            std::memcpy(&d, p, 8);
            return std::isfinite(d) ? QVariant(d) : QVariant();
        }
        case MDB_DATETIME: {
            if (n < 8)
                return {};
            double d;
            std::memcpy(&d, p, 8);
            const QDateTime dt = accessDateTime(d);
            if (!dt.isValid())
                return {};
            if (dt.time() == QTime(0, 0))
                return dt.date();
            return dt;
        }
        default:
            return {}; // binary values
        }
    }

    qint64 rowCountHint() const override { return m_rowCount; }

private:
    static bool boundAsText(int type)
    {
        return type == MDB_TEXT || type == MDB_MEMO || type == MDB_BOOL || type == MDB_NUMERIC ||
               type == MDB_REPID;
    }

    MdbPtr m_mdb;
    std::unique_ptr<MdbTableDef, TableCloser> m_table;
    std::vector<MdbColumn*> m_columns;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    std::vector<std::vector<unsigned char>> m_raw;
    qint64 m_rowCount = -1;
};

class AccessSource : public ImportSource {
public:
    explicit AccessSource(const QString& path) : m_path(path)
    {
        const QString name = fileNameOf(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ImportError(
                QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, file.errorString()));
        const QByteArray header = file.read(0x100);
        const qint64 size = file.size();
        file.close();
        if (header.size() < 0x80 ||
            (header.mid(4, 15) != "Standard Jet DB" && header.mid(4, 15) != "Standard ACE DB"))
            throw ImportError(QStringLiteral("Soubor %1 není databáze MS Access.").arg(name));
        if (accessHeaderHasPassword(header))
            throw ImportError(
                QStringLiteral("Databáze %1 je chráněná heslem. Program ji nemůže otevřít; heslo "
                               "v MS Access odstraňte (Soubor – Informace – Dešifrovat databázi) "
                               "nebo data uložte do nechráněné databáze.")
                    .arg(name));
        // Access writes whole pages (2 KB in Access 97, 4 KB later): anything else was cut short.
        const qint64 pageSize = header[0x14] == 0 ? 2048 : 4096;
        if (size % pageSize != 0)
            throw ImportError(QStringLiteral("Databáze %1 je neúplná nebo poškozená.").arg(name));
        if (!catalogReadsSafely(QFile::encodeName(path)))
            throw ImportError(
                QStringLiteral("Databázi %1 nelze přečíst, její seznam tabulek je poškozený.")
                    .arg(name));
        MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!mdb)
            throw ImportError(
                QStringLiteral("Databázi %1 nelze otevřít, je poškozená nebo zašifrovaná.")
                    .arg(name));
        m_mdb = MdbPtr(mdb, MdbCloser());
        mdb_set_bind_size(mdb, kBindSize);
        mdb_set_boolean_fmt_numbers(mdb);
        if (!mdb_read_catalog(mdb, MDB_TABLE))
            throw ImportError(
                QStringLiteral(
                    "Seznam tabulek databáze %1 nelze přečíst, databáze je poškozená nebo "
                    "zašifrovaná.")
                    .arg(name));
        for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) {
                m_tables.append(QString::fromUtf8(entry->object_name));
                m_entries.push_back(entry);
            }
        }
    }

    QStringList tables() override { return m_tables; }

    QStringList columns(const QString& table) override
    {
        std::unique_ptr<MdbTableDef, TableCloser> def(openTable(table));
        if (!mdb_read_columns(def.get()))
            throw ImportError(
                QStringLiteral("Sloupce tabulky %1 nelze přečíst, databáze je asi poškozená.")
                    .arg(table));
        QStringList names;
        for (unsigned int i = 0; i < def->num_cols; ++i)
            names.append(QString::fromUtf8(
                static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i))->name));
        return names;
    }

    std::unique_ptr<ImportRowReader> readRows(const QString& table) override
    {
        return std::make_unique<AccessRowReader>(m_mdb, openTable(table), table);
    }

private:
    MdbTableDef* openTable(const QString& table)
    {
        for (qsizetype i = 0; i < m_tables.size(); ++i) {
            if (m_tables[i].compare(table, Qt::CaseInsensitive) != 0)
                continue;
            MdbTableDef* def = mdb_read_table(m_entries[size_t(i)]);
            if (!def)
                throw ImportError(
                    QStringLiteral("Tabulku %1 nelze přečíst, databáze je asi poškozená.")
                        .arg(table));
            return def;
        }
        throw ImportError(
            QStringLiteral("Tabulka %1 v databázi %2 není.").arg(table, fileNameOf(m_path)));
    }

    QString m_path;
    MdbPtr m_mdb;
    QStringList m_tables;
    std::vector<MdbCatalogEntry*> m_entries;
};

} // namespace

std::unique_ptr<ImportSource> openAccessSource(const QString& path)
{
    return std::make_unique<AccessSource>(path);
}

bool accessHeaderHasPassword(const QByteArray& header)
{
    if (header.size() < 0x80)
        return false;
    // The header from 0x18 is hidden by RC4 with a fixed key.
    unsigned char plain[0x80];
    std::memcpy(plain, header.constData(), 0x80);
    static const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    rc4(key, 4, plain + 0x18, 0x80 - 0x18);
    const unsigned char version = plain[0x14];
    if (version == 0) {
        // Access 97: up to 20 bytes of password at 0x42.
        for (int i = 0x42; i < 0x42 + 20; ++i) {
            if (plain[i] != 0)
                return true;
        }
        return false;
    }
    // Later versions: 40 bytes at 0x42, masked with the database's creation date.
    double created;
    std::memcpy(&created, plain + 0x72, 8);
    qint32 maskValue = 0;
    if (std::isfinite(created) && created > -2147483648.0 && created < 2147483647.0)
        maskValue = qint32(created);
    unsigned char mask[4];
    std::memcpy(mask, &maskValue, 4);
    for (int i = 0; i < 40; ++i) {
        if ((plain[0x42 + i] ^ mask[i % 4]) != 0)
            return true;
    }
    return false;
}

QDateTime accessDateTime(double value)
{
    // The years 100 to 9999 that Access allows: -657434 to 2958465.
    if (!std::isfinite(value) || value < -657435.0 || value >= 2958466.0)
        return {};
    const double days = std::trunc(value);
    double fraction = std::fabs(value - days);
    qint64 ms = qint64(std::llround(fraction * 86400000.0));
    qint64 day = qint64(days);
    if (ms >= 86400000) {
        ms -= 86400000;
        day += value < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}
