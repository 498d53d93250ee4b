#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// One table of the accounting system's files, read the way the offer import asks
// for it: opened by its path without extension, walked record by record, its
// fields read by name, an index set by name and searched by one or two key values.
//
// The files are dBase tables with the extension ".dat" (read by the import's dBase
// reader). The accounting system names its fields with spaces and dots ("Druh
// dokl.", "Posl.N.Cen"); a file may keep those names as they are or in the form
// dBase tools accept, with "_" for a space or a dot ("DRUH_DOKL_", "POSL_N_CEN"):
// a field is found by its name without regard to case, spaces, dots and
// underscores. docs/money-files.md describes the three tables.
//
// The whole table is read when it opens, and only the fields the caller names,
// each checked for its kind, so that a file that does not fit is refused before
// anything is imported from it. Indexes are built in memory when they are set.

// What a field holds. Text fields take dBase texts and memos (and numbers, as
// their text); number fields dBase numbers; date fields dBase dates, an empty one
// (or a number 0) being no date.
enum class MoneyFieldKind { Text, Number, Date };

struct MoneyField {
    const char* name;
    MoneyFieldKind kind;
};

class TBFTable {
public:
    // Results of the operations, as the callers test them.
    static constexpr int Opened = 0;
    static constexpr int PastEnd = 1;
    static constexpr int IndexSet = 0;
    static constexpr int Found = 7;
    static constexpr int Failed = -1;

    // Opens `path` + ".dat" (the extension found without regard to case) and reads
    // `fields` of every record. Opened (0), or Failed with the reason in
    // errorText(): the file is missing, no dBase table, cut short, lacks one of the
    // fields, or a field holds values of another kind.
    int open(const QString& path, const QList<MoneyField>& fields);
    void close();
    bool isOpen() const { return m_open; }
    const QString& errorText() const { return m_error; }

    qint64 recordCount() const { return qint64(m_rows); }
    // Moves to the first record of the current index (the file's order without one).
    void first();
    // Moves to the next record; PastEnd (1) after the last, else 0.
    int next();
    bool eof() const { return m_position >= m_order.size(); }

    // Sets the index named by its fields joined with "+" ("Cislo", "Sklad+Cislo"):
    // IndexSet (0), or Failed when a field was not opened. Texts compare without
    // regard to case and trailing spaces, numbers as numbers; records with the same
    // key keep the file's order.
    int setIndex(const QString& name);
    // Seeks the first record of the current index whose key equals `keys` (one
    // value per field of the index): Found (7) with that record current, else 0
    // with the position where it would be.
    int seek(const QVariantList& keys);
    int seek(const QVariant& key) { return seek(QVariantList{key}); }

    // The position of an opened field (by the name given to open()); -1 when absent.
    int field(const QString& name) const { return m_byName.value(name, -1); }
    // Values of the current record; a field the table was not opened with throws
    // ImportError.
    QString text(const QString& name) const { return text(requireField(name)); }
    double number(const QString& name) const { return number(requireField(name)); }
    QDate date(const QString& name) const { return date(requireField(name)); }
    QString text(int field) const;
    double number(int field) const;
    QDate date(int field) const; // invalid: no date
    // The current record's value as a QVariant (QString, double or QDate).
    QVariant value(const QString& name) const;

    // The key under which a field of the file is found for a name: letters and
    // digits upper-cased, everything else left out.
    static QString fieldKey(const QString& name);

private:
    struct Column {
        QString name;
        MoneyFieldKind kind = MoneyFieldKind::Text;
        std::vector<QString> texts;
        std::vector<double> numbers;
        std::vector<QDate> dates;
    };
    int requireField(const QString& name) const;
    int fail(const QString& error);
    size_t record() const;

    bool m_open = false;
    QString m_error;
    QString m_path;
    size_t m_rows = 0;
    std::vector<Column> m_columns;
    QHash<QString, int> m_byName;
    std::vector<int> m_order; // records in the order of the current index
    size_t m_position = 0;
    std::vector<int> m_indexFields;
};
