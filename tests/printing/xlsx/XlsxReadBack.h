/*
 * Runs a Python script over the workbook in a child process and turns the JSON it prints into a
 * map from sheet title to ReadSheet. One call of readWorkbook fills everything, and the sheets are
 * then plain values with no tie to the file, whose cells text and column look up by reference. A
 * run that prints no valid JSON gives an empty map, with the script's error output in error if the
 * caller passed a pointer.
 */
#pragma once

// Reads a written workbook back with an independent reader (python3-openpyxl):
// every cell with its type, value and number format, the merged ranges, the cell
// comments and the print area of each sheet.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <map>

struct ReadCell {
    QString type; // openpyxl's data type: "n" number, "s" text, "b" boolean
    // Dates and times arrive as ISO text. A cell kept only for its comment has a null value, for
    // which text gives an empty string.
    QVariant value;
    QString format;
    QString comment;
};

struct ReadSheet {
    std::map<QString, ReadCell> cells; // by reference "B12"
    QStringList merged;
    QString printArea;
    int maxRow = 0;
    QString text(const QString& ref) const
    {
        const auto it = cells.find(ref);
        return it == cells.end() ? QString() : it->second.value.toString();
    }
    // The values of one column from row `from` on, empty cells left out.
    QStringList column(const QString& letter, int from) const
    {
        // Gaps close up: with maxRow 4, column("B", 2) tries B2, B3 and B4, and if B3 is empty the
        // second entry is B4. An index into the list is therefore no row number.
        QStringList out;
        for (int r = from; r <= maxRow; ++r) {
            const QString t = text(letter + QString::number(r));
            if (!t.isEmpty())
                out << t;
        }
        return out;
    }
};

inline std::map<QString, ReadSheet> readWorkbook(const QString& path, QString* error = nullptr)
{
    static const char* const script = R"PY(
import json, sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
out = {}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if type(c).__name__ == "MergedCell" or (c.value is None and c.comment is None):
                continue
            v = c.value
            if hasattr(v, "isoformat"):
                v = v.isoformat()
            cells[c.coordinate] = {"t": c.data_type, "v": v, "f": c.number_format,
                                   "c": c.comment.text if c.comment else ""}
    area = ws.print_area or ""
    if isinstance(area, list):
        area = ",".join(area)
    out[ws.title] = {"cells": cells, "merged": [str(r) for r in ws.merged_cells.ranges],
                     "area": area, "max": ws.max_row}
print(json.dumps(out))
)PY";
    QProcess p;
    // The arguments go as a list without a shell, so a path with spaces stays whole. After -c,
    // Python puts it in sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), path});
    p.waitForFinished(60000);
    const QByteArray json = p.readAllStandardOutput();
    if (error)
        *error = QString::fromUtf8(p.readAllStandardError());
    std::map<QString, ReadSheet> sheets;
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject s = it.value().toObject();
        ReadSheet sheet;
        const QJsonObject cells = s.value(QStringLiteral("cells")).toObject();
        for (auto c = cells.begin(); c != cells.end(); ++c) {
            const QJsonObject o = c.value().toObject();
            sheet.cells[c.key()] = {
                o.value(QStringLiteral("t")).toString(), o.value(QStringLiteral("v")).toVariant(),
                o.value(QStringLiteral("f")).toString(), o.value(QStringLiteral("c")).toString()};
        }
        for (const QJsonValue m : s.value(QStringLiteral("merged")).toArray())
            sheet.merged << m.toString();
        sheet.printArea = s.value(QStringLiteral("area")).toString();
        sheet.maxRow = s.value(QStringLiteral("max")).toInt();
        sheets[it.key()] = sheet;
    }
    return sheets;
}
