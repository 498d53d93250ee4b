/*
 * Sums an offer's purchase cost, sale totals and profit by identifier code, and marks the items
 * that carry chosen codes. The breakdown adds a table row when it first meets a code, gathers the
 * totals in a vector running parallel to the table and writes them in at the end. An item with
 * several codes counts in full under each of them, so the rows can add up to more than the offer.
 */
#include "offers/IdentifierBreakdown.h"

#include "pricelist/Identifiers.h"
#include "pricelist/PriceListColumns.h"
#include "store/Connection.h"
#include "store/DataModule.h"

#include <QHash>
#include <vector>

namespace {

const QString kZkrIdent = QStringLiteral("ZkrIdent");
const QString kPopisIdent = QStringLiteral("PopisIdent");
const QString kProdBDPH = QStringLiteral("ProdBDPH");
const QString kProdSDPH = QStringLiteral("ProdSDPH");
const QString kZisk = QStringLiteral("Zisk");
const QString kNepouzivat = QStringLiteral("Nepouzivat");

// Summed in long double and turned into double once, when the totals are written.
struct Sums {
    long double nakCena = 0, prodBDPH = 0, prodSDPH = 0, zisk = 0;
};

} // namespace

QList<FieldDef> identifierBreakdownFields()
{
    return {{kZkrIdent, FieldType::String, 10},   {kPopisIdent, FieldType::String, 50},
            {Col::NakCena, FieldType::Double, 0}, {kProdBDPH, FieldType::Double, 0},
            {kProdSDPH, FieldType::Double, 0},    {kZisk, FieldType::Double, 0},
            {kNepouzivat, FieldType::Bool, 0}};
}

Dataset BuildIdentifierBreakdown(const Dataset& items)
{
    Dataset table(identifierBreakdownFields());
    // Without items nothing is queried, and the result has its columns but no rows.
    if (items.rowCount() > 0) {
        const Dataset list = db().agenda.query(QStringLiteral("SELECT * FROM SezIdentif"));
        const int fIdentif = items.requireField(QStringLiteral("Identif"));
        const int fNakCena = items.requireField(Col::NakCena);
        const int fPocetMJ = items.requireField(QStringLiteral("PocetMJ"));
        const int fBase = items.requireField(QStringLiteral("PCBDPHPOL"));
        const int fGross = items.requireField(QStringLiteral("PCSDPHPOL"));
        const int fZisk = items.requireField(QStringLiteral("ZiskPol"));

        QHash<QString, int> rowOfCode; // upper-case code -> table row
        std::vector<Sums> sums;
        for (int row = 0; row < items.rowCount(); ++row) {
            QStringList codes = parseIdentifierString(items.text(row, fIdentif));
            if (codes.isEmpty())
                codes << QString(); // counted once under the empty code
            // NakCena is per unit and has to be multiplied, 12.5 for 4 units giving 50; the other
            // three fields are line totals already.
            const long double nakCena =
                static_cast<long double>(items.number(row, fNakCena)) * items.number(row, fPocetMJ);
            for (const QString& code : codes) {
                // "ab" and "AB" share one row, which shows the spelling met first.
                const QString key = code.toUpper();
                auto it = rowOfCode.find(key);
                if (it == rowOfCode.end()) {
                    const int added = table.appendRow();
                    table.setValue(added, kZkrIdent, code);
                    // Items without a code are gathered under a row flagged as unused, which the
                    // filter below hides. A code missing from SezIdentif stays visible, only
                    // without a description.
                    bool nepouzivat = code.isEmpty();
                    const int listed = code.isEmpty() ? -1 : list.find(Col::Zkratka, code);
                    if (listed >= 0) {
                        table.setValue(added, kPopisIdent, list.text(listed, Col::Popis));
                        nepouzivat = list.boolean(listed, kNepouzivat);
                    }
                    table.setValue(added, kNepouzivat, nepouzivat);
                    it = rowOfCode.insert(key, added);
                    // One entry per appended row keeps sums[i] the total of table row i.
                    sums.emplace_back();
                }
                // Taken after emplace_back, which may move the elements and leave an earlier
                // reference dangling.
                Sums& s = sums[size_t(*it)];
                s.nakCena += nakCena;
                s.prodBDPH += items.number(row, fBase);
                s.prodSDPH += items.number(row, fGross);
                s.zisk += items.number(row, fZisk);
            }
        }
        for (int row = 0; row < table.rowCount(); ++row) {
            table.setValue(row, Col::NakCena, double(sums[size_t(row)].nakCena));
            table.setValue(row, kProdBDPH, double(sums[size_t(row)].prodBDPH));
            table.setValue(row, kProdSDPH, double(sums[size_t(row)].prodSDPH));
            table.setValue(row, kZisk, double(sums[size_t(row)].zisk));
        }
    }
    // Set only after the totals are in: once rows are hidden, positions in the table no longer
    // match those in sums.
    table.setFilter(QStringLiteral("Nepouzivat = False"));
    table.first();
    return table;
}

// Marks add up over the codes; an empty list of codes just clears them.
void MarkItemsByIdentifiers(Dataset& items, const QStringList& codes)
{
    items.clearMarks();
    const int fIdentif = items.requireField(QStringLiteral("Identif"));
    for (const QString& code : codes) {
        if (code.isEmpty())
            continue;
        // The underscores on both sides keep a code from matching inside a longer one: "_A_" is
        // not found in "_AB_", but is in "_AB_A_".
        const QString carried = QStringLiteral("_") + code.toUpper() + QStringLiteral("_");
        for (int row = 0; row < items.rowCount(); ++row) {
            if (items.text(row, fIdentif).toUpper().contains(carried))
                items.setMarked(row, true);
        }
    }
}
