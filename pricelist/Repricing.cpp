/*
 * Changes prices of many items in one run, either by recalculating them directly or by first
 * writing chosen values and then recalculating what was written. RunRepricing drives it: it takes
 * the run lock, makes its checks, reads the selection once and only then starts on the items.
 * Phase one marks each item it writes with Chyba and a shared time stamp, and phase two is given
 * the same stamp to find them. The ids written in phase one are kept so that items still marked at
 * the end can be counted. Both phases share the application's cancel flag, which therefore has to
 * be cleared between them and at the end.
 */
#include "pricelist/Repricing.h"

#include "pricelist/ItemCard.h"
#include "pricelist/PriceGroupTables.h"
#include "pricelist/PriceGroups.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/OleDate.h"
#include "store/TestHooks.h"
#include "store/Ui.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// The message constants are narrow strings with Czech letters, so they are decoded explicitly as
// UTF-8.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The wizard's numeric edits hold four decimals for prices and two for
// percentages; a computed value is stored as such an edit would hold it, so that
// "Vynásobit koef." 1.1 on 90 gives 99 and not 99.00000000000001.
double editValue(long double value, int decimals)
{
    long double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // This is ordinary rounding with halves away from zero, unlike RoundPrice: 1.000047 becomes
    // 1.0000 here, where RoundPrice would give 1.0001.
    return double(std::round(value * scale) / scale);
}

// Raise adds an absolute amount, not a percentage: 20 raised by 5 is 25, and for a margin or rabat
// that means percentage points.
long double applyAction(const RepricingValue& v, long double current)
{
    switch (v.action) {
    case ValueAction::Set:
        return v.value;
    case ValueAction::Raise:
        return current + v.value;
    case ValueAction::Multiply:
        return current * v.value;
    }
    // Reached only with a value outside the enum; the item's current value is then kept.
    return current;
}

// Column positions of one dataset, looked up by name once so that the row loops can use plain
// indexes. They belong to the dataset they were built from, so each part of the selection gets its
// own instance.
struct ItemFields {
    int id, popis, nakCena, marze, rabat, sdph, prCenaSDPH, prCenaBDPH;
    explicit ItemFields(const Dataset& d)
        : id(d.requireField(QStringLiteral("ID"))), popis(d.requireField(QStringLiteral("Popis"))),
          nakCena(d.requireField(QStringLiteral("NakCena"))),
          marze(d.requireField(QStringLiteral("Marze"))),
          rabat(d.requireField(QStringLiteral("Rabat"))),
          sdph(d.requireField(QStringLiteral("SDPH"))),
          prCenaSDPH(d.requireField(QStringLiteral("PrCenaSDPH"))),
          prCenaBDPH(d.requireField(QStringLiteral("PrCenaBDPH")))
    {
    }
};

// The price the user typed, chosen by the SDPH flag stored in the row. A new SDPH value set by the
// same run has no influence here, because the row was read before anything was written.
long double enteredPrice(const Dataset& items, int row, const ItemFields& f)
{
    return items.boolean(row, f.sdph) ? items.number(row, f.prCenaSDPH)
                                      : items.number(row, f.prCenaBDPH);
}

// Whether the checked values can be set on every item of the selection: a raise
// by a negative value must not take a price below zero. False after the warning
// naming the first such item.
bool raisesStayPositive(const RepricingSettings& s, const QList<BulkPart>& parts)
{
    // Only a negative raise depends on the item's current price. Negative prices to set and
    // coefficients of zero or below are already refused by checkRepricingValues.
    const bool nak =
        s.nakCena.check && s.nakCena.action == ValueAction::Raise && s.nakCena.value < 0;
    const bool prod =
        s.prodCena.check && s.prodCena.action == ValueAction::Raise && s.prodCena.value < 0;
    if (!nak && !prod)
        return true;
    for (const BulkPart& part : parts) {
        if (part.items.isEmpty())
            continue;
        const ItemFields f(part.items);
        for (int r = 0; r < part.items.rowCount(); ++r) {
            // Uses the same rounding to four decimals as phase one, so the value judged is the one
            // that would be stored. A price of 5 raised by -5 gives 0 and passes.
            const bool below =
                (nak && editValue(part.items.number(r, f.nakCena) + s.nakCena.value, 4) < 0) ||
                (prod && editValue(enteredPrice(part.items, r, f) + s.prodCena.value, 4) < 0);
            if (below) {
                ui().warning(S(RepricingMessages::BelowZeroStart) + part.items.text(r, f.popis) +
                             S(RepricingMessages::BelowZeroEnd));
                return false;
            }
        }
    }
    return true;
}

// How many of these items are still marked as not recalculated (Chyba).
qint64 countStillMarked(Connection& firm, const QList<qint64>& ids)
{
    // Keeps the IN list of one statement bounded: 2500 ids take three queries of 1000, 1000 and
    // 500. With no ids the loop does not run, so an empty IN list is never sent.
    constexpr int kChunk = 1000;
    qint64 count = 0;
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        QStringList list;
        for (qsizetype i = from; i < std::min<qsizetype>(ids.size(), from + kChunk); ++i)
            list << QString::number(ids[i]);
        count += firm.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby WHERE Chyba = True AND "
                                            "ID IN (") +
                             list.join(QLatin1Char(',')) + QLatin1Char(')'))
                     .toLongLong();
    }
    return count;
}

bool rateOfSettings(double rate)
{
    const FirmSettings& fs = firmSettings();
    // The comparison is exact, so a rate has to equal a configured one; zero is accepted whatever
    // the settings hold.
    return rate == 0 || rate == fs.vatBasic || rate == fs.vatReduced;
}

} // namespace

bool RepricingSettings::anyChecked() const
{
    return checkSazbaDPH || nakCena.check || marze.check || rabat.check || prodCena.check ||
           checkCenSkupina || checkZaok || checkSDPH || checkPrepocitat;
}

bool checkRepricingValues(const RepricingSettings& s)
{
    if (!s.setValues)
        return true;
    // A raise is not judged here because it needs each item's current price; raisesStayPositive
    // does that once the selection has been read.
    for (const RepricingValue* v : {&s.nakCena, &s.prodCena}) {
        if (!v->check)
            continue;
        if (v->action == ValueAction::Multiply && v->value <= 0) {
            ui().information(S(RepricingMessages::CoefficientNotPositive));
            return false;
        }
        if (v->action == ValueAction::Set && v->value < 0) {
            ui().information(S(RepricingMessages::NegativeValue));
            return false;
        }
    }
    if (s.checkSazbaDPH && !rateOfSettings(s.sazbaDPH)) {
        ui().information(S(RepricingMessages::UnknownRate));
        return false;
    }
    return true;
}

// Each placeholder added here needs a value of the same name in the parameters RunRepricing
// builds, under the same check flag. With only Zaok checked the result is "UPDATE Zasoby SET
// Znacka = :Znacka, Chyba = :Chyba, Zaok = :Zaok WHERE ID = :ID".
QString repricingStatement(const RepricingSettings& s)
{
    QString sql = QStringLiteral("UPDATE Zasoby SET Znacka = :Znacka, Chyba = :Chyba");
    if (s.checkSazbaDPH)
        sql += QStringLiteral(", SazbaDPH = :SazbaDPH");
    if (s.nakCena.check)
        sql += QStringLiteral(", NakCena = :NakCena");
    if (s.marze.check)
        sql += QStringLiteral(", Marze = :Marze");
    if (s.rabat.check)
        sql += QStringLiteral(", Rabat = :Rabat");
    if (s.prodCena.check)
        sql += QStringLiteral(", PrCenaSDPH = :PrCenaSDPH, PrCenaBDPH = :PrCenaBDPH");
    if (s.checkCenSkupina)
        sql += QStringLiteral(", CenSkupina = :CenSkupina");
    if (s.checkZaok)
        sql += QStringLiteral(", Zaok = :Zaok");
    if (s.checkSDPH)
        sql += QStringLiteral(", SDPH = :SDPH");
    // One check covers both columns, so the recalculation switch and its value type change
    // together.
    if (s.checkPrepocitat)
        sql += QStringLiteral(", Prepocitat = :Prepocitat, TypHodnoty = :TypHodnoty");
    return sql + QStringLiteral(" WHERE ID = :ID");
}

QString repricingSelectionSql(const BulkSelection& selection)
{
    QString sql = QStringLiteral("SELECT * FROM Zasoby");
    bool where = false;
    // Puts WHERE before the first condition and AND before later ones. Group 5 with rate 21 ends
    // in " WHERE (Skupina = 5) AND (SazbaDPH = 21)".
    const auto add = [&](const QString& condition) {
        sql += (where ? QStringLiteral(" AND (") : QStringLiteral(" WHERE (")) + condition +
               QLatin1Char(')');
        where = true;
    };
    if (selection.groupId > 0)
        add(QStringLiteral("Skupina = ") + QString::number(selection.groupId));
    if (selection.sheetId > 0)
        add(QStringLiteral("Sklad = ") + QString::number(selection.sheetId));
    // Presence is tested rather than the value, so a rate of 0 is a real filter, while an id of 0
    // means no restriction. QString::number writes a decimal point in every locale, as SQL needs.
    if (selection.rate)
        add(QStringLiteral("SazbaDPH = ") + QString::number(*selection.rate, 'g', 15));
    return sql;
}

int RunRepricing(const RepricingSettings& s, const BulkSelection& selection, BulkProgress& progress,
                 RepricingResult& result, const InformationWindowFn& show)
{
    result = RepricingResult();
    Connection& firm = db().agenda;
    // A local object, so that it spans the checks and both phases.
    BulkRunLock runLock;
    if (!runLock.take())
        return -1;
    progress.setPhase(S(RepricingMessages::CheckingLevels));
    if (CheckPriceGroupConsistency(show) != 0)
        return -1;
    // With the option on but nothing checked, the run falls back to plain recalculation and does
    // not mark items.
    const bool setValues = s.setValues && s.anyChecked();
    if (setValues && !checkRepricingValues(s))
        return -1;
    QString groupCode = s.cenSkupina.trimmed();
    if (setValues && s.checkCenSkupina && !groupCode.isEmpty()) {
        // A group deleted since it was chosen would be dropped from every item.
        const qint64 groupId = FindPriceGroup(groupCode);
        if (groupId < 0) {
            ui().warning(S(RepricingMessages::GroupGone) + groupCode);
            return -1;
        }
        // Reads the row FindPriceGroup has just found, so nothing may move this dataset in
        // between. Items thus get the code as the group table spells it.
        groupCode = db().adqCenSkup.text(QStringLiteral("Zkratka"));
    }

    // Read once for the whole run: the negative-raise check and the new values of phase one both
    // start from these rows.
    const QList<BulkPart> parts =
        ReadBulkSelection(firm, selection, repricingSelectionSql(selection));
    if (setValues && !raisesStayPositive(s, parts))
        return -1;

    OpenPriceGroupList();
    LoadPriceGroupLevels(0);
    // Lives until the function returns, so the suspension covers both phases.
    StampsSuspension stamps({QStringLiteral("Zasoby"), QStringLiteral("Skupiny")});
    // One time for the whole run. It is written to Znacka in phase one and passed to
    // RecalculateMarkedItems in phase two; taking a fresh time there would no longer match the
    // marks.
    const double T = oleNow();
    progress.setPhase(S(RepricingMessages::Recalculation));
    const ItemLocks locks;
    QStringList skipped;

    qint64 total = 0;
    for (const BulkPart& part : parts)
        total += part.items.rowCount();
    // Progress counts groups when marked groups are processed and items otherwise; the maximum and
    // each later step must use the same unit.
    const bool perGroup = selection.mode == BulkRunMode::MarkedGroups;
    progress.setMaximum(perGroup ? parts.size() : total);
    progress.setProgress(0);

    const QString update = repricingStatement(s);
    // Values common to all items are put in once here, and the loop replaces only those that
    // differ per item.
    QVariantMap params;
    params.insert(QStringLiteral("Znacka"), T);
    // The item stays marked from this write until it is recalculated, so an interrupted run leaves
    // its unfinished items recognisable.
    params.insert(QStringLiteral("Chyba"), true);
    if (setValues) {
        progress.setPhase(S(RepricingMessages::PhaseOne));
        if (s.checkSazbaDPH)
            params.insert(QStringLiteral("SazbaDPH"), s.sazbaDPH);
        if (s.checkCenSkupina)
            params.insert(QStringLiteral("CenSkupina"), groupCode);
        if (s.checkZaok)
            params.insert(QStringLiteral("Zaok"), s.zaok);
        if (s.checkSDPH)
            params.insert(QStringLiteral("SDPH"), s.sdph);
        if (s.checkPrepocitat) {
            params.insert(QStringLiteral("Prepocitat"), s.prepocitat);
            params.insert(QStringLiteral("TypHodnoty"), s.typHodnoty);
        }
    }

    bool aborted = false;
    QList<qint64> written; // the items phase I marked
    {
        // The enclosing block ends this object before phase two starts its own work.
        BulkBatches batches(firm);
        qint64 n = 0;
        for (int p = 0; p < parts.size() && !aborted; ++p) {
            const BulkPart& part = parts[p];
            if (perGroup)
                progress.setGroup(QStringLiteral("[skupina ") + part.group + QLatin1Char(']'));
            if (part.items.isEmpty()) {
                // An empty group still advances the bar, which otherwise would not keep step with
                // the number of groups.
                if (perGroup)
                    progress.setProgress(p + 1);
                continue;
            }
            const ItemFields f(part.items);
            for (int r = 0; r < part.items.rowCount(); ++r) {
                ++n;
                const qint64 id = part.items.integer(r, f.id);
                // A locked item is neither written nor added to the written list, so it is
                // reported among the skipped lines and not counted as left unrecalculated.
                if (locks.held(id)) {
                    skipped.append(lockedItemLine(part.items.text(r, f.popis)));
                } else if (setValues) {
                    // Inserting under an existing key replaces the previous item's value, so one
                    // map serves the whole loop.
                    params.insert(QStringLiteral("ID"), id);
                    if (s.nakCena.check)
                        params.insert(
                            QStringLiteral("NakCena"),
                            editValue(applyAction(s.nakCena, part.items.number(r, f.nakCena)), 4));
                    // Percentages keep two decimals: a margin of 15.5 raised by 2.25 is stored as
                    // 17.75.
                    if (s.marze.check)
                        params.insert(
                            QStringLiteral("Marze"),
                            editValue(applyAction(s.marze, part.items.number(r, f.marze)), 2));
                    if (s.rabat.check)
                        params.insert(
                            QStringLiteral("Rabat"),
                            editValue(applyAction(s.rabat, part.items.number(r, f.rabat)), 2));
                    if (s.prodCena.check) {
                        const double price =
                            editValue(applyAction(s.prodCena, enteredPrice(part.items, r, f)), 4);
                        // The same number goes into both halves, so whichever one SDPH names holds
                        // the entered price, even when this statement changes SDPH too.
                        params.insert(QStringLiteral("PrCenaSDPH"), price);
                        params.insert(QStringLiteral("PrCenaBDPH"), price);
                    }
                    // An item deleted since the selection was read matches no row, so it is
                    // neither counted nor expected in phase two.
                    if (firm.execute(update, params) > 0) {
                        ++result.set;
                        written << id;
                    }
                } else {
                    if (RecalculateItem(part.items, r) != 0)
                        return -1; // the batches keep what was written
                    ++result.recalculated;
                }
                batches.step();
                if (!perGroup)
                    progress.setProgress(n);
                // Asked after the item is complete, so an abort falls between items. The break
                // leaves only the inner loop; the flag ends the outer one.
                if (BulkAbortRequested(n, 5)) {
                    aborted = true;
                    break;
                }
            }
            if (perGroup)
                progress.setProgress(p + 1);
        }
        // An aborted loop comes through here too, so the items handled before the abort are
        // finished like those of a full run.
        batches.finish();
    }

    // An abort of phase I from the price-list window leaves the items written so
    // far marked; from the main window the run goes on with their recalculation.
    const bool phaseTwo = setValues && (!aborted || selection.mode == BulkRunMode::WholeList);
    testPausePoint("reprice-after-phase-one");
    if (phaseTwo) {
        // Without this reset, the request that stopped phase one would still be set when phase two
        // begins.
        app().cancelRequested = false;
        progress.setGroup(QString());
        progress.setPhase(S(RepricingMessages::PhaseTwo));
        // Passes progress on to the caller's object and copies each reported position into
        // result.recalculated, so the last position becomes the count of recalculated items. It
        // holds references, so both targets must outlive it.
        struct Counted : BulkProgress {
            BulkProgress& outer;
            qint64& done;
            Counted(BulkProgress& o, qint64& d) : outer(o), done(d) {}
            void setMaximum(qint64 m) override { outer.setMaximum(m); }
            void setProgress(qint64 v) override
            {
                done = v;
                outer.setProgress(v);
            }
        } counted(progress, result.recalculated);
        // A separate variable, so that phase two cannot overwrite an abort already recorded in
        // phase one.
        bool cancelled = false;
        if (RecalculateMarkedItems(T, counted, S(RepricingMessages::CancelPhaseTwo), 5,
                                   cancelled) != 0)
            return -1;
        aborted = aborted || cancelled;
    }
    // Counted even when phase two was left out after an abort; the items written so far then show
    // up as still marked.
    if (setValues)
        result.notRecalculated = countStillMarked(firm, written);
    // Clears a request left from this run so that it cannot stop the next one.
    app().cancelRequested = false;
    progress.setProgress(perGroup ? parts.size() : total);
    db().adqCenSkup.close();
    result.aborted = aborted;
    if (!skipped.isEmpty()) {
        // The lines are stored even without a window function, so a caller can still read them
        // from the result.
        result.lines << QStringLiteral("Při hromadné operaci došlo k těmto chybám:") << skipped;
        if (show)
            show(result.lines);
    }
    // A run the user stopped was warned about its unusable items by its question.
    if (!aborted && result.notRecalculated > 0)
        ui().warning(S(RepricingMessages::NotRecalculatedStart) +
                     QString::number(result.notRecalculated) +
                     S(RepricingMessages::NotRecalculatedEnd));
    else if (!aborted)
        ui().information(repricingDoneText(result.recalculated));
    return 0;
}

QString repricingDoneText(qint64 recalculated)
{
    // The default locale decides how digits are grouped, so 1234 may appear with a separator.
    return S(RepricingMessages::Done) + QStringLiteral("\rPočet přepočtených položek: ") +
           QLocale().toString(recalculated) + QLatin1Char('.');
}
