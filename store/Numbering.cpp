/*
 * Hands out document numbers without holding a lock. A row of CisRady is read, then advanced by an
 * update that names the value just read, and a miss sends the loop back to read again. The text is
 * formatted only after the update has succeeded, with the prefix and width from that same read.
 */
#include "store/Numbering.h"

#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"

#include <QtGlobal>

DocumentNumber TakeDocumentNumber(const QString& code)
{
    return TakeDocumentNumber(db().agenda, code);
}

DocumentNumber TakeDocumentNumber(Connection& firm, const QString& code)
{
    DocumentNumber out;
    // Each miss means another workstation took a number; only a value the update
    // can never match (a text in Cislo) misses for ever.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        // When several rows share a code, ORDER BY ID makes the one with the lowest ID give the
        // numbers.
        const Dataset series = firm.query(
            QStringLiteral("SELECT * FROM CisRady WHERE ModulOzn = :ModulOzn ORDER BY ID"),
            {{QStringLiteral("ModulOzn"), code}});
        if (series.isEmpty())
            return DocumentNumber{};
        const qint64 id = series.integer(0, Col::ID);
        const qint64 number = series.integer(0, QStringLiteral("Cislo"));
        // Another workstation that took a number in between makes this update miss;
        // read the series again then. An empty Cislo counts as 0.
        const int changed = firm.execute(
            QStringLiteral("UPDATE CisRady SET Cislo = :Nove WHERE ID = %1 AND "
                           "COALESCE(Cislo, 0) = :Puvodni")
                .arg(id),
            {{QStringLiteral("Nove"), number + 1}, {QStringLiteral("Puvodni"), number}});
        if (changed == 0)
            continue;
        out.found = true;
        out.prefix = series.text(0, QStringLiteral("PrefixOzn"));
        out.number = number;
        out.text = formatDocumentNumber(
            out.prefix, int(series.integer(0, QStringLiteral("PocetMist"))), number);
        return out;
    }
    throw DbError(
        QStringLiteral("Číselnou řadu \"%1\" v tabulce CisRady nelze posunout.").arg(code));
}

QString formatDocumentNumber(const QString& prefix, int digits, qint64 number)
{
    // The sign is dropped before the digits are counted, so -7 is shown as 7.
    const QString shown = QString::number(qAbs(number));
    // With 5 places, 42 gets three zeros, so the prefix NB gives NB00042. A number wider than its
    // places makes the difference negative, which becomes 0; 12 places for 7 stop at five zeros.
    const int fill = qBound(0, digits - int(shown.size()), 5);
    return prefix + QString(fill, QLatin1Char('0')) + shown;
}

qint64 createNumberingSeries(Connection& firm)
{
    // Cislo is the number given out next, so the first one taken from this row reads NB00001.
    return insertRow(firm,
                     QStringLiteral("INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) "
                                    "VALUES (:PrefixOzn, :Cislo, :PocetMist, :ModulOzn)"),
                     {{QStringLiteral("PrefixOzn"), QStringLiteral("NB")},
                      {QStringLiteral("Cislo"), 1},
                      {QStringLiteral("PocetMist"), 5},
                      {QStringLiteral("ModulOzn"), QStringLiteral("NB")}},
                     QStringLiteral("CisRady"));
}
