/*
 * Sets and recalculates price-list values in bulk from the command line. Each --set goes through
 * takeValue into one shared RepricingSettings; after the firm is opened, settleFilter turns sheet
 * and group into the selection, and RunRepricing works on both and prints its lines through the
 * callback. Bad options return 2 before the firm is opened.
 */
#include "cli/RepriceCommand.h"

#include "cli/BulkSelectionOptions.h"
#include "pricelist/Repricing.h"

namespace {

// NAME=VALUE of --set into the settings; false for an unknown name or a value
// that does not fit it.
bool takeValue(const QString& option, RepricingSettings& s)
{
    // Only the first equals sign separates: "Marze==20" is the name "Marze" with the value "=20".
    // A missing sign or an empty name is refused.
    const int eq = option.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString name = option.left(eq);
    const QString value = option.mid(eq + 1).trimmed();
    // The first character picks the action and the rest is the number: "=20" sets 20, "+5" raises
    // by 5, "*1.1" multiplies by 1.1. Multiplying is open to NakCena and ProdCena only. A number
    // that cannot be read leaves the value unchecked.
    const auto priceValue = [&](RepricingValue& v, bool multiply) {
        if (value.isEmpty())
            return false;
        const QChar op = value.front();
        if (op == QLatin1Char('='))
            v.action = ValueAction::Set;
        else if (op == QLatin1Char('+'))
            v.action = ValueAction::Raise;
        else if (op == QLatin1Char('*') && multiply)
            v.action = ValueAction::Multiply;
        else
            return false;
        v.check = cli::parseNumber(value.mid(1), v.value);
        return v.check;
    };
    if (name == QLatin1String("SazbaDPH")) {
        // The inner equals sign is optional here: "SazbaDPH=21" and "SazbaDPH==21" mean the same.
        s.checkSazbaDPH =
            cli::parseNumber(value.startsWith(QLatin1Char('=')) ? value.mid(1) : value, s.sazbaDPH);
        return s.checkSazbaDPH;
    }
    if (name == QLatin1String("NakCena"))
        return priceValue(s.nakCena, true);
    if (name == QLatin1String("Marze"))
        return priceValue(s.marze, false);
    if (name == QLatin1String("Rabat"))
        return priceValue(s.rabat, false);
    if (name == QLatin1String("ProdCena"))
        return priceValue(s.prodCena, true);
    if (name == QLatin1String("CenSkupina")) {
        // Any text is accepted, an empty one included, so the check mark is what tells it from an
        // option not given.
        s.checkCenSkupina = true;
        s.cenSkupina = value;
        return true;
    }
    if (name == QLatin1String("Zaok")) {
        // Compared as text, so "01" is refused although toInt would read it as 1.
        s.checkZaok = value == QLatin1String("0") || value == QLatin1String("1") ||
                      value == QLatin1String("2");
        s.zaok = value.toInt();
        return s.checkZaok;
    }
    if (name == QLatin1String("SDPH")) {
        s.checkSDPH = value == QLatin1String("0") || value == QLatin1String("1");
        s.sdph = value == QLatin1String("1");
        return s.checkSDPH;
    }
    if (name == QLatin1String("Prepocitat")) {
        const QStringList choices = {QStringLiteral("ne-marze"), QStringLiteral("ne-rabat"),
                                     QStringLiteral("ano-marze"), QStringLiteral("ano-rabat")};
        // The position in the list carries two settings: the upper half turns prepocitat on and
        // the remainder gives typHodnoty. "ne-rabat" at 1 gives false and 1, "ano-marze" at 2
        // gives true and 0.
        const int i = int(choices.indexOf(value));
        s.checkPrepocitat = i >= 0;
        s.prepocitat = i >= 2;
        s.typHodnoty = i % 2;
        return s.checkPrepocitat;
    }
    return false;
}

// The working page's progress: nothing on the command line.
struct Quiet : BulkProgress {};

} // namespace

int RepriceCommand(const QStringList& args, const std::function<bool()>& openFirm)
{
    RepricingSettings s;
    qint64 sheet = 0, group = 0;
    // Optional, so that a rate of 0 differs from no rate at all.
    std::optional<double> rate;
    for (int i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return 2;
        const QString& option = args[i];
        const QString& value = args[i + 1];
        bool ok = true;
        if (option == QLatin1String("--sheet")) {
            sheet = value.toLongLong(&ok);
        } else if (option == QLatin1String("--group")) {
            group = value.toLongLong(&ok);
        } else if (option == QLatin1String("--rate")) {
            double r = 0;
            ok = cli::parseNumber(value, r);
            rate = r;
        } else if (option == QLatin1String("--set")) {
            // Repeated --set options add up in s; the same name given again replaces its earlier
            // value.
            ok = takeValue(value, s);
            if (!ok) {
                cli::err(QStringLiteral("Neplatné nastavení: ") + value);
                return 2;
            }
        } else {
            return 2;
        }
        if (!ok)
            return 2;
    }
    // Without any --set this is false, and the run still takes place.
    s.setValues = s.anyChecked();
    if (!openFirm())
        return 1;
    BulkSelection selection;
    if (!cli::settleFilter(sheet, group, selection))
        return 1;
    selection.rate = rate;
    Quiet progress;
    RepricingResult result;
    const auto print = [](const QStringList& lines) {
        for (const QString& line : lines)
            cli::out(line);
    };
    if (RunRepricing(s, selection, progress, result, print) != 0)
        return 1;
    cli::out(QStringLiteral("nastaveno: ") + QString::number(result.set));
    cli::out(QStringLiteral("přepočteno: ") + QString::number(result.recalculated));
    // Items that were not recalculated make the exit code 1, although the run was completed and
    // its counts are printed.
    return result.notRecalculated > 0 ? 1 : 0;
}
