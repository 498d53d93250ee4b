#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// The conditions of the price-list item filter, as its dialog ("Filtr") shows
// them, and the filter expression they make on the item list.
//
// A default-constructed ItemFilter holds the dialog's defaults: the switch on and
// no condition checked. The expression is written in the dataset's filter syntax
// (FilterExpression); every text the user typed enters it as a quoted value, so
// no text can change the shape of the expression.
class ItemFilter {
public:
    // The filter switch ("filtr aktivní ..."); unchecked, accepting switches the filter off.
    bool active = true;

    bool popisPol = false;     // "s popisem položky"
    QString popisPolText;      // at most 50 characters
    bool popisPolCast = false; // "jen část": any part of Popis

    bool katalog = false; // "s katalogem"
    QString katalogText;  // at most 20 characters
    bool katalogCast = false;

    bool identif = false; // "s identifikátory"
    QString identifText;  // an identifier string ("_A_B_")

    bool cenSkup = false;   // "s cen. skupinou"
    QString cenSkupZkratka; // the chosen price group's code, empty for none
    qint64 cenSkupId = 0;   // its ID, 0 for none

    bool dostupnost = false; // "s dostupností"
    int dostupnostIndex = 0; // into availabilityEntries()

    // The availability list: "<neuvedeno>", "S - skladem", ...
    static const QStringList& availabilityEntries();
    // The stored code of an entry: empty for "<neuvedeno>", else its letter.
    static QString availabilityCode(int index);

    // A text as a quoted value of the expression: in single quotes, each inner
    // single quote doubled.
    static QString quoted(const QString& text);
    // The condition under which an item carries the identifier `code`: its
    // identifier string contains "_" + code + "_" anywhere.
    static QString identifierCondition(const QString& code);

    // The expression of the checked conditions; empty when none is checked.
    QString expression() const;

    // The dialog's OK check: a checked "jen část" needs a text to look for.
    // False after the warning.
    bool checkBeforeAccept() const;

    // Applies the accepted conditions to the item list: clears its marks, then
    // with the switch off clears its filter; otherwise sets the expression. An
    // expression the list's filter engine refuses gives the warning and leaves
    // the filter off. Returns whether the filter is on.
    bool apply(Dataset& items) const;

    bool operator==(const ItemFilter&) const = default;
};
