#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

class Dataset;

// Fills a workbook template (.xlsx made in any spreadsheet program) from named
// in-memory tables and writes a real .xlsx. The tags the template carries are
// described in docs/report-format.md ("Spreadsheet templates"):
//
//   {{Table.Field}}   the field's value (a cell holding only this tag becomes a
//                     number, a date or a text by the field's type)
//   {{!Table.Field}}  the field's value as the cell's comment
//   {{#Table}}        the row repeats for each row of Table (head of its section)
//   {{/Table}}        the row closes each row of Table (after its detail rows)
//
// A row that names a field of a repeated table repeats with it. Everything else
// of the template is kept: styles, number formats, column widths, merged cells
// (copied with their rows), print settings, other parts of the package. Sheets
// are written row by row into a file, never built whole in memory. The output is
// first written to a temporary file beside the target and renamed to it only when
// the whole workbook is written.

// A table the template can name, with the rows in the order they go out.
struct TemplateTable {
    QString name;
    const Dataset* rows = nullptr;
};

// `detail` rows follow the current row of `master`: detail.detailField =
// master.masterField. A table that is in no link is a one-row table (a header):
// its first row can be named anywhere.
struct TemplateLink {
    QString detail, master, detailField, masterField;
};

struct TemplateData {
    QList<TemplateTable> tables;
    QList<TemplateLink> links;
    // Called every few hundred rows with the rows written and the rows expected;
    // the filler lets the window's messages run there and stops when
    // CancelRequested is set.
    std::function<void(qint64 done, qint64 total)> progress;
};

// A template that cannot be filled (missing, no workbook, no marked rows, an
// unknown table or field) or an output that cannot be written. The message is the
// program's Czech sentence.
class WorkbookTemplateError : public std::runtime_error {
public:
    explicit WorkbookTemplateError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

enum class FillResult { Done, Cancelled };

// Clears CancelRequested, fills `templatePath` into `target`. Cancelled leaves the
// target as it was (no file is created under its name). Throws
// WorkbookTemplateError.
FillResult FillWorkbookTemplate(const QString& templatePath, const QString& target,
                                const TemplateData& data);

// Text as a cell may hold it: characters XML cannot carry removed, line ends as
// "\n", at most 32 767 characters, "_xHHHH_" protected from being read as an
// escape. Exposed for the tests.
QString workbookCellText(const QString& text);
