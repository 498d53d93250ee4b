#pragma once

#include "import/ImportSource.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QVariantList>

// An import source held in memory: tables of columns and rows of typed values.
// MemorySources maps file paths to such sources and is installed as the opener of
// the import routines (setImportSourceOpener), so a test states its supplier's
// file as a table instead of a file on disk. A row may hold an ImportError text
// in place of its values: reading that row throws.
struct MemoryTable {
    QStringList columns;
    QList<QVariantList> rows;
    int failAtRow = -1; // next() throws when it reaches this row (0-based)
};

class MemoryImportSource : public ImportSource {
public:
    explicit MemoryImportSource(QHash<QString, MemoryTable> tables, QStringList order)
        : m_tables(std::move(tables)), m_order(std::move(order))
    {
    }
    QStringList tables() override { return m_order; }
    QStringList columns(const QString& table) override { return find(table).columns; }
    std::unique_ptr<ImportRowReader> readRows(const QString& table) override
    {
        return std::make_unique<Reader>(find(table));
    }

private:
    class Reader : public ImportRowReader {
    public:
        explicit Reader(const MemoryTable& t) : m_t(t) {}
        bool next() override
        {
            ++m_row;
            if (m_row == m_t.failAtRow)
                throw ImportError(QStringLiteral("soubor je poškozený"));
            return m_row < m_t.rows.size();
        }
        QVariant value(int index) const override { return m_t.rows[m_row].value(index); }
        qint64 rowCountHint() const override { return m_t.rows.size(); }

    private:
        const MemoryTable& m_t;
        int m_row = -1;
    };

    const MemoryTable& find(const QString& table) const
    {
        for (auto it = m_tables.constBegin(); it != m_tables.constEnd(); ++it)
            if (it.key().compare(table, Qt::CaseInsensitive) == 0)
                return it.value();
        throw ImportError(QStringLiteral("tabulka ") + table + QStringLiteral(" neexistuje"));
    }

    QHash<QString, MemoryTable> m_tables;
    QStringList m_order;
};

// The sources of a test by file path. add() also creates the (empty) file, since
// a run first checks that its file exists.
class MemorySources {
public:
    void add(const QString& path, const QString& table, const MemoryTable& t)
    {
        m_files[path].insert(table, t);
        if (!m_order[path].contains(table))
            m_order[path].append(table);
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.close();
    }
    std::unique_ptr<ImportSource> open(const QString& path, ImportSourceType) const
    {
        if (!m_files.contains(path))
            throw ImportError(QStringLiteral("soubor ") + path + QStringLiteral(" nelze otevřít"));
        return std::make_unique<MemoryImportSource>(m_files.value(path), m_order.value(path));
    }

private:
    QHash<QString, QHash<QString, MemoryTable>> m_files;
    QHash<QString, QStringList> m_order;
};
