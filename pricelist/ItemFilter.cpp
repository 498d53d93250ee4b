/*
 * Turns the checked price-list conditions into one expression string and sets it on the item
 * dataset. checkBeforeAccept only tests the texts and apply does not call it, so the caller has to
 * run it first. apply gets the string from expression, which passes each compared text through
 * quoted and appends the conditions in a fixed order. The identifier condition comes last because
 * it rewrites everything built before it.
 */
#include "pricelist/ItemFilter.h"

#include "pricelist/Identifiers.h"
#include "store/Columns.h"
#include "store/Dataset.h"
#include "store/Ui.h"

const QStringList& ItemFilter::availabilityEntries()
{
    static const QStringList entries = {
        QStringLiteral("<neuvedeno>"),       QStringLiteral("S - skladem"),
        QStringLiteral("O - na objednávku"), QStringLiteral("N - dočasně nedostupné"),
        QStringLiteral("P - doprodej"),      QStringLiteral("X - vyřazeno")};
    return entries;
}

QString ItemFilter::availabilityCode(int index)
{
    // Index 0, "<neuvedeno>", and anything outside the list give an empty code; index 2 gives "O",
    // the first letter of its entry.
    if (index <= 0 || index >= availabilityEntries().size())
        return QString();
    return availabilityEntries()[index].left(1);
}

QString ItemFilter::quoted(const QString& text)
{
    QString inner = text;
    // Inner quotes are doubled before the outer pair is added, or the delimiters would be doubled
    // too: 5' kabel becomes '5'' kabel'.
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString ItemFilter::identifierCondition(const QString& code)
{
    // "*" on both sides: a code counts as carried wherever it stands in the string,
    // also on an item that carries several codes.
    return QStringLiteral("(Identif LIKE ") +
           quoted(QStringLiteral("*_") + code + QStringLiteral("_*")) + QLatin1Char(')');
}

QString ItemFilter::expression() const
{
    const QString andJoin = QStringLiteral(" AND ");
    const auto textCondition = [](const QString& field, const QString& text,
                                  bool anyPart) -> QString {
        return anyPart ? QLatin1Char('(') + field + QStringLiteral(" LIKE ") +
                             quoted(QLatin1Char('*') + text + QLatin1Char('*')) + QLatin1Char(')')
                       : QLatin1Char('(') + field + QStringLiteral(" = ") + quoted(text) +
                             QLatin1Char(')');
    };
    QString e;
    // Adds the joiner only when a condition already stands in e, so the first checked one gets no
    // leading AND.
    const auto addAnd = [&] {
        if (!e.isEmpty())
            e += andJoin;
    };
    if (popisPol)
        e += textCondition(Col::Popis, popisPolText, popisPolCast);
    if (katalog) {
        addAnd();
        e += textCondition(QStringLiteral("Katalog"), katalogText, katalogCast);
    }
    if (cenSkup) {
        addAnd();
        e += QStringLiteral("(CenSkupina = ") + quoted(cenSkupZkratka) + QLatin1Char(')');
    }
    if (dostupnost) {
        addAnd();
        // For index 0 the code is empty and the condition reads (Dostupnost = '') rather than
        // being dropped.
        e += QStringLiteral("(Dostupnost = ") + quoted(availabilityCode(dostupnostIndex)) +
             QLatin1Char(')');
    }
    if (identif) {
        addAnd();
        const QStringList codes = parseIdentifierString(identifText);
        if (codes.isEmpty()) {
            e += QStringLiteral("Identif = ''");
        } else {
            // One clause per code, each repeating the conditions before it, so that
            // no group of OR clauses is joined to another condition by AND.
            QStringList clauses;
            // e already ends in AND here if anything came before. With (Katalog = 'K') and codes A
            // and B the result is ((Katalog = 'K') AND (Identif LIKE '*_A_*')) OR ((Katalog = 'K')
            // AND (Identif LIKE '*_B_*')). A condition appended after this block would join the
            // last clause only.
            for (const QString& code : codes)
                clauses << QLatin1Char('(') + e + identifierCondition(code) + QLatin1Char(')');
            e = clauses.join(QStringLiteral(" OR "));
        }
    }
    return e;
}

bool ItemFilter::checkBeforeAccept() const
{
    if (!active)
        return true;
    // An empty text would make the pattern '**', which narrows nothing by content. Without "jen
    // část" an empty text is allowed and compares with ''.
    if ((popisPol && popisPolCast && popisPolText.isEmpty()) ||
        (katalog && katalogCast && katalogText.isEmpty())) {
        ui().warning(QStringLiteral(
            "Pokud je zaškrtnutá volba \"jen část\", filtrovací řetězec nesmí být prázdný."));
        return false;
    }
    return true;
}

bool ItemFilter::apply(Dataset& items) const
{
    // Marks are cleared before the switch is looked at, so they go even when the filter is off or
    // refused.
    items.clearMarks();
    if (!active) {
        items.clearFilter();
        return false;
    }
    // Setting the expression replaces the previous one; a refused one leaves the
    // filter off rather than the previous conditions on.
    if (!items.setFilter(expression())) {
        items.clearFilter();
        ui().warning(
            QStringLiteral("Některá položka filtru je vyplněná chybně, nelze aplikovat filtr."));
        return false;
    }
    return true;
}
