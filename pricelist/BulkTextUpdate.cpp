/*
 * Writes one set of texts, availability and identifiers to many rows of Zasoby. The settings are
 * checked first and turned into one UPDATE with named parameters, which then runs for each
 * selected item whose record is not locked elsewhere. kTextFields ties the settings array to the
 * columns, so statement and parameters follow the same order and the same check flags; an
 * unchecked field appears in neither and keeps its value. Skipped items and identifiers left as
 * they were are collected as lines for the information window.
 */
#include "pricelist/BulkTextUpdate.h"

#include "pricelist/Identifiers.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/OleDate.h"
#include "store/Ui.h"

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

struct TextFieldInfo {
    const char* column;
    int limit;
};

// Indexed by BulkTextField, so the rows must stay in the enum's order; swapping two would write a
// value into the wrong column. A limit of 0 means the text is not shortened.
constexpr TextFieldInfo kTextFields[] = {{"Popis", 50},  {"Katalog", 20}, {"BarCode", 20},
                                         {"PLU", 6},     {"Zkratka", 20}, {"TextMJ", 10},
                                         {"Poznamka", 0}};

} // namespace

const char* bulkTextColumn(BulkTextField field)
{
    return kTextFields[size_t(field)].column;
}

int bulkTextLimit(BulkTextField field)
{
    return kTextFields[size_t(field)].limit;
}

// With the identifiers unchecked, whatever stands in identif is ignored. Set accepts an empty
// string, which clears the identifiers, while Add and Remove need at least one code that
// parseIdentifierString can read, so "AB" without separators is refused like an empty string.
bool checkBulkTextValues(const BulkTextSettings& s)
{
    if (!s.checkIdentif)
        return true;
    if (s.identifAction != IdentifierChange::Set && parseIdentifierString(s.identif).isEmpty()) {
        ui().warning(S(BulkTextMessages::NoIdentifier));
        return false;
    }
    if (s.identif.size() > kIdentifierStringLimit) {
        ui().warning(S(BulkTextMessages::TooLong));
        return false;
    }
    return true;
}

// Znacka is set unconditionally, so the SET list is never empty and each further column can start
// with a comma. With Popis checked the result is "UPDATE Zasoby SET Znacka = :Znacka, Popis =
// :Popis WHERE ID = :ID".
QString bulkTextStatement(const BulkTextSettings& s)
{
    QString sql = QStringLiteral("UPDATE Zasoby SET Znacka = :Znacka");
    for (size_t f = 0; f < s.texts.size(); ++f) {
        if (s.texts[f].check) {
            const QString column = QLatin1String(kTextFields[f].column);
            sql += QStringLiteral(", ") + column + QStringLiteral(" = :") + column;
        }
    }
    if (s.checkIdentif)
        sql += QStringLiteral(", Identif = :Identif");
    if (s.checkDostupnost)
        sql += QStringLiteral(", Dostupnost = :Dostupnost");
    return sql + QStringLiteral(" WHERE ID = :ID");
}

QString bulkTextSelectionSql(const BulkSelection& selection)
{
    QString sql = QStringLiteral("SELECT * FROM Zasoby");
    if (selection.groupId > 0)
        sql += QStringLiteral(" WHERE Skupina = ") + QString::number(selection.groupId);
    else if (selection.sheetId > 0)
        sql += QStringLiteral(" WHERE Sklad = ") + QString::number(selection.sheetId);
    return sql;
}

// Returns -1 also when another bulk run holds the firm's lock; no item has been written then. An
// abort still returns 0 and is told only by result.aborted.
int RunBulkTextUpdate(const BulkTextSettings& s, const BulkSelection& selection,
                      BulkProgress& progress, BulkTextResult& result,
                      const InformationWindowFn& show)
{
    result = BulkTextResult();
    if (!checkBulkTextValues(s))
        return -1;
    Connection& firm = db().agenda;
    BulkRunLock runLock;
    if (!runLock.take())
        return -1;
    StampsSuspension stamps({QStringLiteral("Zasoby"), QStringLiteral("Skupiny")});
    progress.setPhase(S(BulkTextMessages::Working));
    progress.setProgress(0);
    QStringList lines;
    const double T = oleNow();

    const QList<BulkPart> parts =
        ReadBulkSelection(firm, selection, bulkTextSelectionSql(selection));
    const bool perGroup = selection.mode == BulkRunMode::MarkedGroups;
    qint64 total = 0;
    for (const BulkPart& part : parts)
        total += part.items.rowCount();
    // Marked groups advance the bar per group, the other modes per item: three groups of 100 items
    // give a maximum of 3, not 300.
    progress.setMaximum(perGroup ? parts.size() : total);

    const QString update = bulkTextStatement(s);
    // Values shared by all items are filled once, before the loop; inside it only ID and, for Add
    // or Remove, Identif are replaced.
    QVariantMap params;
    params.insert(QStringLiteral("Znacka"), T);
    for (size_t f = 0; f < s.texts.size(); ++f) {
        if (!s.texts[f].check)
            continue;
        const int limit = kTextFields[f].limit;
        const QString value = limit > 0 ? s.texts[f].value.left(limit) : s.texts[f].value;
        params.insert(QLatin1String(kTextFields[f].column), value);
    }
    if (s.checkDostupnost)
        params.insert(QStringLiteral("Dostupnost"), s.dostupnost);
    const bool changeIdentifiers = s.checkIdentif && s.identifAction != IdentifierChange::Set;
    if (s.checkIdentif && !changeIdentifiers)
        params.insert(QStringLiteral("Identif"), s.identif);
    const int action =
        s.identifAction == IdentifierChange::Add ? AddIdentifiers : RemoveIdentifiers;

    const ItemLocks locks;
    bool aborted = false;
    {
        // The inner block ends the batches before the closing messages, so this transaction does
        // not stay open while a window waits for the user.
        BulkBatches batches(firm);
        qint64 n = 0;
        for (int p = 0; p < parts.size() && !aborted; ++p) {
            const Dataset& items = parts[p].items;
            if (perGroup)
                progress.setGroup(QStringLiteral("[skupina ") + parts[p].group + QLatin1Char(']'));
            const int fId = items.fieldIndex(QStringLiteral("ID"));
            const int fPopis = items.fieldIndex(QStringLiteral("Popis"));
            const int fIdentif = items.fieldIndex(QStringLiteral("Identif"));
            for (int r = 0; r < items.rowCount(); ++r) {
                ++n;
                const qint64 id = items.integer(r, fId);
                if (locks.held(id)) {
                    lines.append(lockedItemLine(items.text(r, fPopis)));
                } else {
                    params.insert(QStringLiteral("ID"), id);
                    if (changeIdentifiers) {
                        const QString old = items.text(r, fIdentif);
                        QString changed = ChangeIdentifierList(old, s.identif, action);
                        // A result of 256 characters or more keeps the old identifiers, but the
                        // statement still runs and writes the other checked fields.
                        if (changed.size() > kIdentifierStringLimit) {
                            changed = old;
                            lines.append(QStringLiteral("• Položka \"") + items.text(r, fPopis) +
                                         QStringLiteral("\": nelze přidat nové Identifikátory, "
                                                        "řetězec může mít max. 255 znaků"));
                        }
                        // Set for every item, kept identifiers included, because params is shared
                        // by the whole loop and would otherwise still carry the previous item's
                        // string.
                        params.insert(QStringLiteral("Identif"), changed);
                    }
                    if (firm.execute(update, params) > 0)
                        ++result.changed;
                }
                // Locked items count too, so a batch is 5000 items passed, not 5000 rows written.
                batches.step();
                if (!perGroup)
                    progress.setProgress(n);
                if (BulkAbortRequested(n, 5)) {
                    aborted = true;
                    break;
                }
            }
            if (perGroup)
                progress.setProgress(p + 1);
        }
        batches.finish();
    }
    app().cancelRequested = false;
    progress.setProgress(perGroup ? parts.size() : total);
    result.aborted = aborted;
    if (!lines.isEmpty()) {
        result.lines << S(BulkTextMessages::InfoHeader) << lines;
        if (show)
            show(result.lines);
    }
    if (!aborted)
        ui().information(S(BulkTextMessages::Done));
    return 0;
}
