#pragma once

#include "store/Dataset.h"
#include "store/RecordList.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

// The settings of the offer filter dialog (TfrmNabFiltr); they live as long as the
// list is open. Each condition counts only while its check box is on.
struct OfferFilter {
    bool active = true; // "filtr aktivní"

    bool byState = false;    // "se stavem"
    int state = 0;           // index into offerStateTexts()
    bool pending = false;    // "nevyřízené"
    bool byFirm = false;     // "s názvem firmy (z adresáře)"
    qint64 firmId = 0;       // the address chosen in the address list
    QString firmName{};      // its Nazev, shown in the dialog
    bool byFirmText = false; // "s názvem firmy obsahující text"
    QString firmText{};
    bool byIssued = false; // "s datem vystavení"
    QDate issuedFrom{}, issuedTo{};
    bool byValidity = false; // "s datem platnosti"
    QDate validFrom{}, validTo{};
    bool bySettled = false; // "s datem vyřízení (zamítnutí)"
    QDate settledFrom{}, settledTo{};
    bool byDescription = false; // "s popisem obsahující text"
    QString descriptionText{};
    bool byAmount = false;     // "s celk. částkou"
    bool amountWithVat = true; // "s DPH" (Celkem) or "bez DPH" (CelkemBDPH)
    double amountFrom = 0;
    double amountTo = 0;

    // The conditions that are on, joined with " AND " in the dialog's order (state
    // first, amount last); empty when none is on. Dates are whole days (d.M.yyyy),
    // amounts have "." as the decimal point whatever the workstation's locale.
    QString expression() const;
    // OK with the filter active: a text condition that is on needs its text. False
    // after the warning (the dialog stays open).
    bool check() const;
};

// Sums of the listed or marked offers (menu "Součet"): all of them and by state.
struct OfferSums {
    struct Group {
        int count = 0;
        long double withoutVat = 0; // CelkemBDPH
        long double withVat = 0;    // Celkem
        long double profit = 0;     // Zisk
    };
    Group all;
    std::array<Group, 7> byState; // IDStav 0 to 6; other states count only in `all`
};

// How a row of the list is drawn by its offer's state.
struct OfferRowStyle {
    QColor text;      // invalid: the grid's own colour
    QColor highlight; // background of the current row; invalid: the grid's own
    bool strikeOut = false;
    bool bold = false; // validity expired
};

// The offer list of the open firm: the main window's shared query on Nabidky
// (db().adqNabidky) with its remembered row and sort field (firm profile values 10
// and 11), refresh, deleting, the filter and the sums. Logic only: the window
// TfrmNabidky shows the query and runs these routines.
class OfferList : public RecordList {
public:
    OfferList();

    static Dataset& query();

    // Reads all offers ("SELECT * FROM Nabidky") with the filter off, sorts by the
    // remembered sort field and stands on the remembered ID (the first row when it
    // is gone). Marks are cleared.
    void open();

    // "Vyjmout": the current offer, or the marked ones, after the confirmation;
    // each with its items, document links and earlier versions (an offer with
    // several versions asks first whether all of them are to go; No deletes
    // nothing). An offer whose card is open elsewhere stops the command with the
    // warning.
    DeleteResult deleteOffers();

    // Applies the dialog's settings (marks cleared): inactive clears the filter;
    // otherwise the expression is set. False after the warning when the data layer
    // rejects it (the list is then unfiltered).
    bool applyFilter(const OfferFilter& filter);
    // Whether a filter is applied (also an active one with no condition on).
    bool isFiltered() const { return m_filtered; }

    // "Součet": the marked rows or, without marks, all listed rows; the list stays
    // on its row.
    OfferSums sum() const;

private:
    bool m_filtered = false;
};

// The offer list of the program run.
OfferList& offerList();

// The seven state texts of the card's and the filter's state lists (IDStav 0 to 6).
const QStringList& offerStateTexts();
// Colours and strike-out of a state; bold when the offer (state 0 to 2) has a
// validity date earlier than `today` (days since 30.12.1899, whole day).
OfferRowStyle offerRowStyle(qint64 state, bool hasValidity, double validityDays, double today);
// The expired rule alone: state 0, 1 or 2 and valid until a day before today.
bool isOfferExpired(qint64 state, bool hasValidity, double validityDays, double today);

// Messages of the list.
extern const char* const kAskDeleteOffer;          // one offer
extern const char* const kAskDeleteMarkedOffers;   // the warning before a marked delete
extern const char* const kAskDeleteAllVersions;    // one offer with versions (%1 number, %2 count)
extern const char* const kAskDeleteMarkedVersions; // marked offers, one of them with versions
extern const char* const kOfferFilterInvalid;      // the data layer rejected the filter
extern const char* const kOfferFilterFirmTextEmpty;
extern const char* const kOfferFilterDescriptionEmpty;
