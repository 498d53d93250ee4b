#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

// The four kinds of file an import definition reads, in the order of the
// definition window's "Zdroj dat" list (the number is stored in definitions).
enum class ImportSourceType { Access = 0, Excel = 1, DBase = 2, Text = 3 };

// A source that cannot be opened or read. The text says what went wrong in a
// sentence the windows and the protocol show after their own Czech lead-in.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Rows of one table of a source, read forward once.
class ImportRowReader {
public:
    virtual ~ImportRowReader() = default;
    // Moves to the next row; false after the last. Throws ImportError when the
    // file is damaged.
    virtual bool next() = 0;
    // The value of the current row in the column at `index` (the order of
    // ImportSource::columns()): an invalid QVariant for an empty (null) value,
    // otherwise qint64, double, bool, QString, QDate or QDateTime.
    virtual QVariant value(int index) const = 0;
    // The number of rows when the format knows it (for the progress bar), else -1.
    virtual qint64 rowCountHint() const { return -1; }
};

// One opened source file: its tables (sheets of a workbook, tables of an Access
// database; a dBase or text file is one table), their columns, their rows.
class ImportSource {
public:
    virtual ~ImportSource() = default;
    // Table names in the order the file keeps them, without system tables.
    virtual QStringList tables() = 0;
    // Column names of a table in their order. Throws ImportError for a table the
    // source does not have.
    virtual QStringList columns(const QString& table) = 0;
    virtual std::unique_ptr<ImportRowReader> readRows(const QString& table) = 0;
};

// Opens `path` as a source of `type`. The Excel type takes .xls and .xlsx by
// their content, not by the name. Throws ImportError when the file is missing,
// is not of that type, is encrypted or protected by a password, or is damaged.
std::unique_ptr<ImportSource> openImportSource(const QString& path, ImportSourceType type);

// The table name a definition stores for a dBase or text source: the file name
// without folder and extension (dBase), the file name without folder with every
// "." replaced by "#" (text).
QString importTableName(const QString& path, ImportSourceType type);
