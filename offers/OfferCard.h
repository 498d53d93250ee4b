#pragma once

#include "offers/OfferItem.h"
#include "offers/OfferTotals.h"
#include "store/CardMode.h"
#include "store/Dataset.h"
#include "store/RecordLock.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The offer card's data while it is open: the header of one Nabidky row, its items
// (mtTmpPolozky) and its document links (mtTmpDokumenty), written to the firm
// database in one pass on OK. The window (offers/ui/TfrmNabidkaKart) edits this
// model; every rule lives here so that it runs without windows. The card works on
// the offer list's query db().adqNabidky: it edits the list's current row, switches
// the list's filter off while it is open and stands on the saved offer afterwards.
class Connection;

class OfferCard {
public:
    using Mode = CardMode; // New, Edit or Copy: an offer has no view-only card

    static const QStringList& stateTexts();     // the seven offer states
    static const QStringList& paymentTexts();   // "Způsob platby"
    static const QStringList& transportTexts(); // "Doprava"
    static const QString& automaticNumber();    // "<automaticky>"

    // The header values the controls of "Hlavička dokladu" and the text pages show.
    struct Header {
        QString doklad, popis, zpPlatby, doprava;
        QDate datVystaveni, datPlatnosti, datVyrizeni; // null = empty edit
        int idStav = 0;
        QString adrNazev, adrKontakt, adrUlice, adrPsc, adrMisto, adrICO, adrDIC;
        QString textPred, textZa; // RTF
        QString poznamka;
    };

    OfferCard();
    ~OfferCard();
    OfferCard(const OfferCard&) = delete;
    OfferCard& operator=(const OfferCard&) = delete;

    // Opening for a new offer, the list's current offer or a copy of it: clears the
    // list's marks, re-reads it, switches its filter off, reads the row, tests and
    // takes the record lock, loads items and documents, applies the default template
    // of a new offer. 0 when the card may be shown; -1 after the message when the
    // offer vanished or its lock file cannot be made (the list is restored then).
    int open(Mode mode);
    // An earlier version of an offer (a NabidkyVerze row), read-only: nothing is
    // locked or saved and the offer list stays as it is. 0, or -1 after the refresh
    // warning when the version is gone.
    int openEarlierVersion(qint64 versionId);
    // The OK checks; false keeps the card open (questions and messages shown).
    bool validate();
    // Writes the header, the items and the document links. 0, or -1 when the header
    // could not be written or found again (nothing else is written then) or when
    // the items or the links failed (the other steps still run; the error shown).
    int save();
    // Closing after save() (saved) or cancelling: releases the lock, restores the
    // list's filter and stands on the saved offer or the row the card started on.
    void close(bool saved);
    // Leaving without OK: asks "Opustit doklad bez uložení ?" when profile value 21
    // is set and something changed; false keeps the card open.
    bool confirmLeave() const;
    // After close(true): whether the offer print window is to be offered.
    bool printAfterSave() const { return m_printAfterSave; }

    Mode mode() const { return m_mode; }
    bool isNewOffer() const { return m_mode != Mode::Edit; }
    qint64 id() const { return m_id; } // the edited or saved offer; -1 before a new one is saved
    bool canSave() const { return m_canSave; }
    bool holdsLock() const { return m_lock.isTaken(); }
    bool modified() const { return m_modified; }
    void setModified(bool modified = true) { m_modified = modified; }

    Header& header() { return m_header; }
    const Header& header() const { return m_header; }

    // ---- number ("Zrušení čísla dokladu")
    bool numberEditable() const { return m_numberEditable; }
    // New offer: cancels the automatic number after the question (the number is then
    // typed); edited offer: unlocks the stored number for rewriting after the
    // question. True when the number edit became editable.
    bool releaseNumber();

    // ---- versions
    int version() const { return m_version; }
    bool isEarlierVersion() const { return m_earlierVersion; }
    // The offer's row in Nabidky: the edited offer, or the owner of an earlier version.
    qint64 offerId() const { return m_earlierVersion ? m_offerId : m_id; }
    // "Nová verze" on an edited offer whose lock the card holds: the stored offer is
    // kept as the earlier version and the card goes on as the next one (state
    // "korekce", issued today, not settled), with what the user has typed so far.
    // 0, or -1 after the message (a new or read-only card, another workstation first).
    int makeNewVersion();

    // ---- title ("Nadpis"), also the window caption; "Nabídka" when empty
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    QString caption() const;

    // ---- state
    bool settlementDateUsable() const { return m_header.idStav >= 3; }

    // ---- customer address
    qint64 addressId() const { return m_addressId; }
    bool addressLinked() const { return m_addressId != 0; }
    // Removes the linked address after the question "Opravdu chcete zrušit stávající
    // adresu ..."; the address list is to open on the removed one (db().adqAdresar
    // is positioned when open). False when the user said No.
    bool unlinkAddress();
    // Links the address of Adresar `id` (its name, street, postal code, place, ICO,
    // DIC, its price level and its primary contact). Returns the address's trimmed
    // message (Zprava) to show, prefixed by its name; empty for none. False in `ok`
    // when the address is gone.
    QString linkAddress(qint64 id, bool* ok = nullptr);

    // ---- price level
    const QString& addressLevel() const { return m_addressLevel; }
    const QString& ownLevel() const { return m_ownLevel; }
    bool levelFromAddress() const { return m_levelFromAddress; }
    QString effectiveLevel() const { return m_levelFromAddress ? m_addressLevel : m_ownLevel; }
    void setLevelFromAddress(bool on);
    void setOwnLevel(const QString& code);
    // The questions before ApplyLevelToItems: after an address change, after a level
    // change (choosing or "z adresy"), after clearing the own level.
    QString addressLevelQuestion() const;
    QString levelQuestion() const;
    static QString clearLevelQuestion();
    // Runs ApplyLevelToItems over all items with the effective level; the lines of
    // the information window.
    QStringList applyLevelToAllItems();

    // ---- VAT and rounding
    double vatBasic() const { return m_vatBasic; }
    double vatReduced() const { return m_vatReduced; }
    int roundTotal() const { return m_nabZaok; }
    OfferTotals totals() const;

    // ---- items (mtTmpPolozky)
    Dataset& items() { return m_items; }
    const Dataset& items() const { return m_items; }
    // The Poradi a new item starts with: the highest + 1, or 1.
    qint64 nextPoradi() const;
    // Stores an item from the item dialog: `row` -1 appends it (LockID -1),
    // otherwise the view row is rewritten with its LockID kept. Sets the modified
    // flag and the rounding flag back to the settings' value. Returns the view row.
    int storeItem(int row, const OfferItem& item);
    void removeItem(int row);
    // Poradi 1, 2, 3 ... in the current order.
    void renumberItems();
    // Moves the view row by -1 or +1 (nothing at either end); the table is then
    // ordered by Poradi and stands on the moved item. True when it moved.
    bool moveItem(int row, int direction);
    // A click on a sortable title (Popis, Katalog, Poradi): orders by it, keeps the
    // current row and renumbers.
    void sortItems(const QString& field);
    // Sets or clears the lock (IgnorHr) of the marked items, or of `row` when none
    // is marked.
    void setItemLocks(bool locked, int row);
    // The footer sums of the marked rows: NakCenaPol, PCBDPHPOL, PCSDPHPOL, ZiskPol.
    struct MarkedSums {
        double nakCenaPol = 0, pcbdphPol = 0, pcsdphPol = 0, ziskPol = 0;
    };
    MarkedSums markedSums() const;
    // " Označeno n z m " while rows are marked, otherwise empty.
    QString marksLabel() const;

    // ---- documents (mtTmpDokumenty, kind 2)
    Dataset& documents() { return m_documents; }
    int storeDocument(int row, const QString& popis, const QString& link, bool copy);
    void removeDocument(int row);
    QString resolvedDocument(int row) const;
    // The offer whose shared folder "%SDILENA_SLOZKA%" means: the list's current row.
    qint64 documentOwner() const;

    // ---- templates
    // The question before a chosen template overwrites the texts: asked once per card
    // and only when a text is not empty. False when the user said No.
    bool confirmTemplate();
    // The template at the current row of db().adqNabSablony: its texts and title.
    void applyTemplate(const Dataset& templates);

private:
    void reset();
    void loadHeader(const Dataset& row, bool asCopy);
    void loadItems(qint64 sourceId, bool asCopy);
    void loadItemRows(const Dataset& stored, bool asCopy);
    void applyDefaultTemplate();
    void restoreList();
    bool storeItems(bool existing);
    bool storeItemRows(Connection& firm, bool existing);

    Mode m_mode = Mode::New;
    qint64 m_id = -1;
    int m_version = 1;
    bool m_earlierVersion = false;
    qint64 m_offerId = -1;  // the owner of an earlier version
    qint64 m_returnId = -1; // the list row to stand on afterwards
    QString m_listFilter;   // the list's filter while the card is open
    bool m_listTaken = false;
    bool m_canSave = true;
    bool m_modified = false;
    bool m_numberEditable = false;
    bool m_templateAsked = false;
    bool m_printAfterSave = false;
    QDate m_validityAccepted; // a validity before the issue date the user kept
    Header m_header;
    QString m_title;
    qint64 m_addressId = 0;
    QString m_addressLevel, m_ownLevel;
    bool m_levelFromAddress = true;
    double m_vatBasic = 0, m_vatReduced = 0;
    int m_nabZaok = 1;
    Dataset m_items;
    Dataset m_documents;
    RecordLock m_lock;
};
