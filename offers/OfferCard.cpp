/*
 * Holds one offer while its card is open: header, items and document links live in memory, are
 * loaded by open() or openEarlierVersion(), and go to the database in save(). Editing methods
 * change m_header, m_items and m_documents and set m_modified, which confirmLeave() reads. The
 * expected order is open(), edits, validate(), save(), close(); validate() also fills in or clears
 * the settlement date that save() writes. In edit mode a record lock guards the offer, and
 * m_canSave is false when it is held elsewhere. open() also lifts the filter of the offer list,
 * which restoreList() puts back.
 */
#include "offers/OfferCard.h"

#include "store/InputText.h"

#include "addressbook/AddressCard.h"
#include "offers/BulkOperations.h"
#include "offers/OfferVersions.h"
#include "pricelist/PriceListColumns.h"
#include "store/AppState.h"
#include "store/ChildRows.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/InputText.h"
#include "store/Locks.h"
#include "store/Numbering.h"
#include "store/OleDate.h"
#include "store/Transaction.h"
#include "store/Ui.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString kNabPolozky = QStringLiteral("NabPolozky");

// The stored columns of an item, in the order of the item commands.
const QStringList& itemColumns()
{
    // A name here drives both directions: loadItemRows() copies these columns into the card and
    // storeItemRows() binds them as parameters. A new stored column therefore has to be added
    // here, in kInsertItem, in kUpdateItem and among the fields of m_items, because
    // storeItemRows() requires every name to be found there.
    static const QStringList columns = {Col::Popis,
                                        QStringLiteral("Katalog"),
                                        QStringLiteral("BarCode"),
                                        Col::Poznamka,
                                        Col::Zaok,
                                        QStringLiteral("CisloKarty"),
                                        QStringLiteral("CisloSkladu"),
                                        QStringLiteral("CisloSkup"),
                                        QStringLiteral("ProdCena"),
                                        Col::SDPH,
                                        Col::SazbaDPH,
                                        QStringLiteral("Sleva"),
                                        Col::NakCena,
                                        QStringLiteral("PocetMJ"),
                                        QStringLiteral("MJ"),
                                        QStringLiteral("PCSDPHMJ"),
                                        QStringLiteral("PCBDPHMJ"),
                                        QStringLiteral("PCSDPHPOL"),
                                        QStringLiteral("PCBDPHPOL"),
                                        QStringLiteral("ZiskMJ"),
                                        QStringLiteral("ZiskPol"),
                                        QStringLiteral("ProdCenaPo"),
                                        QStringLiteral("VyseDPHMJ"),
                                        QStringLiteral("VyseDPHPol"),
                                        Col::Poradi,
                                        QStringLiteral("Nakladova"),
                                        QStringLiteral("PLU"),
                                        Col::Zkratka,
                                        QStringLiteral("Marze"),
                                        Col::CenHladina,
                                        QStringLiteral("Rabat"),
                                        QStringLiteral("IgnorHr"),
                                        QStringLiteral("Identif"),
                                        QStringLiteral("Volitelna")};
    return columns;
}

// Has one parameter more than itemColumns(): CisloNab, the owning offer, which storeItemRows()
// supplies through ownerColumn and ownerId.
const char* const kInsertItem =
    "INSERT INTO NabPolozky (Popis, Katalog, BarCode, Poznamka, Zaok, CisloKarty, CisloSkladu, "
    "CisloSkup, ProdCena, SDPH, SazbaDPH, Sleva, NakCena, PocetMJ, MJ, PCSDPHMJ, PCBDPHMJ, "
    "PCSDPHPOL, PCBDPHPOL, ZiskMJ, ZiskPol, ProdCenaPo, VyseDPHMJ, VyseDPHPol, Poradi, Nakladova, "
    "PLU, Zkratka, Marze, CenHladina, Rabat, CisloNab, IgnorHr, Identif, Volitelna) VALUES "
    "(:Popis, :Katalog, :BarCode, :Poznamka, :Zaok, :CisloKarty, :CisloSkladu, :CisloSkup, "
    ":ProdCena, :SDPH, :SazbaDPH, :Sleva, :NakCena, :PocetMJ, :MJ, :PCSDPHMJ, :PCBDPHMJ, "
    ":PCSDPHPOL, "
    ":PCBDPHPOL, :ZiskMJ, :ZiskPol, :ProdCenaPo, :VyseDPHMJ, :VyseDPHPol, :Poradi, :Nakladova, "
    ":PLU, :Zkratka, :Marze, :CenHladina, :Rabat, :CisloNab, :IgnorHr, :Identif, :Volitelna)";

// Ends in an open WHERE clause, so the row's key has to be appended. CisloNab is absent, so an
// update leaves the item with the offer it belongs to.
const char* const kUpdateItem =
    "UPDATE NabPolozky SET Popis = :Popis, Katalog = :Katalog, BarCode = :BarCode, Poznamka = "
    ":Poznamka, Zaok = :Zaok, CisloKarty = :CisloKarty, CisloSkladu = :CisloSkladu, CisloSkup = "
    ":CisloSkup, ProdCena = :ProdCena, SDPH = :SDPH, SazbaDPH = :SazbaDPH, Sleva = :Sleva, "
    "NakCena = :NakCena, PocetMJ = :PocetMJ, MJ = :MJ, PCSDPHMJ = :PCSDPHMJ, PCBDPHMJ = "
    ":PCBDPHMJ, PCSDPHPOL = :PCSDPHPOL, PCBDPHPOL = :PCBDPHPOL, ZiskMJ = :ZiskMJ, ZiskPol = "
    ":ZiskPol, ProdCenaPo = :ProdCenaPo, VyseDPHMJ = :VyseDPHMJ, VyseDPHPol = :VyseDPHPol, "
    "Poradi = :Poradi, Nakladova = :Nakladova, PLU = :PLU, Zkratka = :Zkratka, Marze = :Marze, "
    "CenHladina = :CenHladina, Rabat = :Rabat, IgnorHr = :IgnorHr, Identif = :Identif, Volitelna = "
    ":Volitelna WHERE ID = ";

// VytvorID, Vytvoril and Verze appear here and not in kUpdateOffer, so save() adds those three
// parameters just for a new row.
const char* const kInsertOffer =
    "INSERT INTO Nabidky (Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatVyrizeni, "
    "DatPlatnosti, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, Nadpis, "
    "TextPred, TextZa, Poznamka, AdrKontakt, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, "
    "CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Verze) "
    "VALUES (:Doklad, :Popis, :ZpPlatby, :Doprava, :DatVystaveni, :DatVyrizeni, :DatPlatnosti, "
    ":AdrCislo, :AdrNazev, :AdrUlice, :AdrPsc, :AdrMisto, :AdrICO, :AdrDIC, :Nadpis, :TextPred, "
    ":TextZa, :Poznamka, :AdrKontakt, :IDStav, :SazDPHZakl, :SazDPHSniz, :NabZaok, :Celkem, "
    ":CelkemBDPH, :Zisk, :CelkemNC, :CenHladAdr, :CenHladina, :VytvorID, :UpravID, :Vytvoril, "
    ":Verze)";

// The offer's ID is appended to the text by save(). The creator and Verze are not among the
// columns, so saving an edited offer leaves both as stored.
const char* const kUpdateOffer =
    "UPDATE Nabidky SET Doklad = :Doklad , Popis = :Popis, ZpPlatby = :ZpPlatby, Doprava = "
    ":Doprava, DatVystaveni = :DatVystaveni, DatVyrizeni = :DatVyrizeni, DatPlatnosti = "
    ":DatPlatnosti, AdrCislo = :AdrCislo, AdrNazev = :AdrNazev, AdrUlice = :AdrUlice, AdrPsc = "
    ":AdrPsc, AdrMisto = :AdrMisto, AdrICO = :AdrICO, AdrDIC = :AdrDIC, Nadpis = :Nadpis, "
    "TextPred = :TextPred, TextZa = :TextZa, Poznamka = :Poznamka, AdrKontakt = :AdrKontakt, "
    "IDStav = :IDStav, SazDPHZakl = :SazDPHZakl, SazDPHSniz = :SazDPHSniz, NabZaok = :NabZaok, "
    "Celkem = :Celkem, CelkemBDPH = :CelkemBDPH, Zisk = :Zisk, CelkemNC = :CelkemNC, CenHladAdr "
    "= :CenHladAdr, CenHladina = :CenHladina, UpravID = :UpravID WHERE ID = ";

// Stands in wherever the title is empty: on loading, in the caption and when saving, so an offer
// is not stored with an empty Nadpis.
const QString kDefaultTitle = QStringLiteral("Nabídka");

// Reads an OLE date, a count of days whose fraction is the time of day; the time is dropped, so
// 45000.75 gives 15 March 2023. A null gives an invalid QDate, which dateParam() turns back into a
// null on saving. A missing column is left to requireField() to deal with.
QDate dateOf(const Dataset& ds, int row, const QString& field)
{
    const int f = ds.requireField(field);
    if (ds.isNull(row, f))
        return QDate();
    return fromOleDate(ds.number(row, f)).date();
}

// An invalid QVariant is bound as NULL, so an unfilled date is stored as no date.
QVariant dateParam(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// Rounds half away from zero through whole hundredths: 0.125 becomes 12.5, then 13, then 0.13, and
// -0.125 becomes -0.13. save() uses it for the four totals in the offer's row.
double twoDecimals(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

// The position in the list is the stored IDStav, so the order must not change and a new state
// belongs at the end. loadHeader() clamps to 0 to 6, the seven positions here, and
// makeNewVersion() sets 2, the correction state; both have to follow a change of the list.
const QStringList& OfferCard::stateTexts()
{
    static const QStringList texts = {QStringLiteral("rozpracovaná (zatím neodeslaná)"),
                                      QStringLiteral("odeslaná (čekáme na vyjádření odběratele)"),
                                      QStringLiteral("korekce (dodatečná úprava)"),
                                      QStringLiteral("uzavřená (odběratel nabídku akceptoval)"),
                                      QStringLiteral("bez reakce (vyhrála konkurence ?)"),
                                      QStringLiteral("zamítnutá (nechceme pokračovat, jiný důvod)"),
                                      QStringLiteral("stornovaná")};
    return texts;
}

// Payment is stored as text and not as a position, so reordering this list does not alter saved
// offers. save() cuts ZpPlatby to 20 characters; a longer entry would come back shortened.
const QStringList& OfferCard::paymentTexts()
{
    static const QStringList texts = {QStringLiteral("hotově"),          QStringLiteral("převodem"),
                                      QStringLiteral("složenkou"),       QStringLiteral("dobírkou"),
                                      QStringLiteral("platební kartou"), QStringLiteral("šekem")};
    return texts;
}

// Stored as text like the payment, with the same 20-character cut in save(); the longest entry,
// "odběr u dodavatele", has 18.
const QStringList& OfferCard::transportTexts()
{
    static const QStringList texts = {QStringLiteral("poštou"),
                                      QStringLiteral("vlastní"),
                                      QStringLiteral("odběr u dodavatele"),
                                      QStringLiteral("přepravní službou"),
                                      QStringLiteral("spěšninou"),
                                      QStringLiteral("dodavatelem")};
    return texts;
}

// Placeholder shown as the document number of a new or copied offer until save() replaces it with
// one from the number series. Being non-empty, it passes the empty-number check in validate().
const QString& OfferCard::automaticNumber()
{
    static const QString text = QStringLiteral("<automaticky>");
    return text;
}

// The document table uses the address card's field layout, so the shared document link functions
// can work on it.
OfferCard::OfferCard() : m_items(offerItemFields()), m_documents(AddressCard::documentTableFields())
{
}

// Gives back just the lock. The list's filter and position return through close(), which has to be
// called before the card goes away.
OfferCard::~OfferCard()
{
    m_lock.release();
}

// Brings the card to the state of an empty new offer, with rates and rounding from the firm
// settings; loading then overwrites what the stored offer has. It releases the lock, so it must
// run before open() takes one. It leaves m_id, m_mode and the remembered list state alone; the
// callers set those.
void OfferCard::reset()
{
    m_canSave = true;
    m_modified = false;
    m_numberEditable = false;
    m_templateAsked = false;
    m_printAfterSave = false;
    m_validityAccepted = QDate();
    m_header = Header();
    m_title = kDefaultTitle;
    m_addressId = 0;
    m_addressLevel.clear();
    m_ownLevel.clear();
    m_levelFromAddress = true;
    m_vatBasic = firmSettings().vatBasic;
    m_vatReduced = firmSettings().vatReduced;
    m_nabZaok = firmSettings().roundOfferTotal ? 1 : 0;
    m_items.clear();
    m_items.clearMarks();
    m_items.sortBy(Col::Poradi);
    m_documents.clear();
    m_documents.sortBy(Col::Popis);
    m_lock.release();
    m_version = 1;
    m_earlierVersion = false;
    m_offerId = -1;
}

// Shows a row of NabidkyVerze read-only. m_id stays -1 and m_offerId keeps the offer the version
// belongs to. No lock is taken and the offer list is not touched. Returns 0, or -1 after a warning
// when the version row is not found.
int OfferCard::openEarlierVersion(qint64 versionId)
{
    m_mode = Mode::View;
    m_id = -1;
    m_returnId = -1;
    reset();
    const Dataset row = db().agenda.query(QStringLiteral("SELECT * FROM NabidkyVerze WHERE ID = ") +
                                          QString::number(versionId));
    if (row.isEmpty()) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return -1;
    }
    // This must follow reset(), which sets m_canSave to true. With it false, save() and
    // makeNewVersion() refuse.
    m_canSave = false;
    m_earlierVersion = true;
    m_offerId = row.integer(0, QStringLiteral("CisloNab"));
    loadHeader(row, false);
    // The items come out of the version row itself, while the document links below are those of
    // the offer in m_offerId, so they are the current links and not a copy from the time of the
    // version.
    const Dataset stored = readOfferRowItems(row, 0);
    loadItemRows(stored, false);
    loadDocumentLinks(m_documents, 2, m_offerId, false);
    m_items.sortBy(Col::Poradi);
    m_items.first();
    m_documents.rebuildView();
    m_documents.first();
    m_modified = false;
    return 0;
}

// Needs an offer opened for editing with its lock taken. After the new version is made, the card
// moves to the correction state with today's issue date and no settlement date. These header
// changes are in memory until save(), hence m_modified. Returns 0, or -1 when nothing was made.
int OfferCard::makeNewVersion()
{
    if (m_mode != Mode::Edit || !m_canSave || !m_lock.isTaken()) {
        ui().information(QStringLiteral("Novou verzi lze vytvořit jen u uložené nabídky, kterou "
                                        "máte otevřenou k úpravám."));
        return -1;
    }
    // HeldByCaller tells the function that this card already has the offer's lock, which the check
    // above has confirmed.
    const NewVersionOutcome made = MakeNewOfferVersion(m_id, m_version, VersionLock::HeldByCaller);
    if (made.result != NewVersionResult::Made)
        return -1;
    m_version = made.version;
    m_header.idStav = 2;
    m_header.datVystaveni = QDate::currentDate();
    m_header.datVyrizeni = QDate();
    m_modified = true;
    return 0;
}

// Opens the card for a new offer, a copy or an edit and returns 0, or -1 when it must stay closed.
// Edit and Copy work on the current row of the offer list, so the list has to be open and
// positioned. Just Edit sets m_id and takes a lock; a copy reads its source and is then saved as a
// new offer.
int OfferCard::open(Mode mode)
{
    Q_ASSERT(mode != Mode::View); // an offer has no view-only card
    m_mode = mode;
    m_id = -1;
    m_returnId = -1;
    Dataset& list = db().adqNabidky;
    const bool listOpen = list.isOpen();
    if (listOpen)
        list.clearMarks();

    // Kept in an optional so that the waiting message lasts until the method returns, yet does not
    // appear for a new offer.
    std::optional<WorkingScope> working;
    if (mode != Mode::New) {
        working.emplace(QStringLiteral("Načítám doklad\rprosím čekejte..."));
        // The list is refreshed before its current ID is used. A failure here returns before the
        // filter is lifted, so there is nothing to restore yet.
        if (!listOpen || list.eof() || RequeryAndRelocate(list) != 0) {
            ui().warning(QString::fromUtf8(kRefreshFailed));
            return -1;
        }
    }

    // The saved offer must be found in the list even when the filter would hide it.
    if (listOpen) {
        if (!list.eof())
            m_returnId = list.integer(Col::ID);
        // The filter is remembered before it is cleared, and the row is sought again afterwards
        // because the position is to be on the same offer in the unfiltered list; sourceId is read
        // from that position below.
        m_listFilter = list.filter();
        if (!m_listFilter.isEmpty())
            list.clearFilter();
        if (m_returnId > 0)
            list.locate(Col::ID, m_returnId);
        // From here on the list has to be handed back. The error exits below therefore call
        // restoreList(), which does nothing to the list unless this flag is set.
        m_listTaken = true;
    }

    reset();

    qint64 sourceId = -1;
    if (mode != Mode::New)
        sourceId = list.integer(Col::ID);

    // The lock is decided before the offer is read: a card that takes it reads
    // what the previous holder saved, and a read-only card shows what was saved
    // while its user read the message.
    if (mode == Mode::Edit) {
        // Another workstation's lock leaves the card read-only; a lock file that
        // cannot be made keeps the card closed.
        switch (m_lock.open(QString::fromLatin1(LockPart::Nabidky), sourceId)) {
        case RecordLock::Result::Failed:
            restoreList();
            return -1;
        case RecordLock::Result::Held:
            m_canSave = false;
            break;
        case RecordLock::Result::Taken:
            break;
        }
        // Set for a read-only card too, where the lock is held elsewhere; m_canSave is what keeps
        // such a card from being saved.
        m_id = sourceId;
    }

    if (mode != Mode::New) {
        const Dataset row = db().agenda.query(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") +
                                              QString::number(sourceId));
        if (row.isEmpty()) {
            ui().warning(QString::fromUtf8(kRefreshFailed));
            m_id = -1;
            restoreList(); // releases the lock
            return -1;
        }
        loadHeader(row, mode == Mode::Copy);
        loadItems(sourceId, mode == Mode::Copy);
        loadDocumentLinks(m_documents, 2, sourceId, mode == Mode::Copy);
    } else {
        applyDefaultTemplate();
    }
    // A new offer and a copy start as state 0, issued today, with the number placeholder.
    // loadHeader() has skipped these fields for a copy, so the source's number, dates and state do
    // not carry over.
    if (mode != Mode::Edit) {
        m_header.idStav = 0;
        m_header.datVystaveni = QDate::currentDate();
        m_header.doklad = automaticNumber();
    }

    m_items.sortBy(Col::Poradi);
    m_items.first();
    m_documents.rebuildView();
    m_documents.first();
    // Has to come last: applyTemplate(), run for a new offer with a default template, sets
    // m_modified, and a freshly opened card must not ask about unsaved changes.
    m_modified = false;
    return 0;
}

// Fills the header from row 0 of either an offer or a stored version. As a copy it starts at
// version 1 and leaves number, dates and state as reset() set them. The rates and rounding come
// from the row, so an old offer keeps its own VAT rates after the settings change.
void OfferCard::loadHeader(const Dataset& row, bool asCopy)
{
    m_vatBasic = row.number(0, QStringLiteral("SazDPHZakl"));
    m_vatReduced = row.number(0, QStringLiteral("SazDPHSniz"));
    m_nabZaok = int(row.integer(0, QStringLiteral("NabZaok")));
    m_version = asCopy ? 1 : offerVersionOf(row, 0);
    Header& h = m_header;
    h.popis = row.text(0, Col::Popis);
    m_title = row.text(0, QStringLiteral("Nadpis"));
    if (m_title.isEmpty())
        m_title = kDefaultTitle;
    h.zpPlatby = row.text(0, QStringLiteral("ZpPlatby"));
    h.doprava = row.text(0, QStringLiteral("Doprava"));
    if (!asCopy) {
        h.doklad = row.text(0, QStringLiteral("Doklad"));
        h.datVystaveni = dateOf(row, 0, QStringLiteral("DatVystaveni"));
        h.datPlatnosti = dateOf(row, 0, QStringLiteral("DatPlatnosti"));
        h.datVyrizeni = dateOf(row, 0, QStringLiteral("DatVyrizeni"));
        // A stored state outside the list is pulled to the nearest valid position: 9 becomes 6, -1
        // becomes 0.
        h.idStav = std::clamp(int(row.integer(0, QStringLiteral("IDStav"))), 0, 6);
    }
    m_addressId = row.integer(0, QStringLiteral("AdrCislo"));
    h.adrNazev = row.text(0, QStringLiteral("AdrNazev"));
    h.adrKontakt = row.text(0, QStringLiteral("AdrKontakt"));
    h.adrUlice = row.text(0, QStringLiteral("AdrUlice"));
    h.adrPsc = row.text(0, QStringLiteral("AdrPsc"));
    h.adrMisto = row.text(0, QStringLiteral("AdrMisto"));
    h.adrICO = row.text(0, QStringLiteral("AdrICO"));
    h.adrDIC = row.text(0, QStringLiteral("AdrDIC"));
    h.textPred = row.text(0, QStringLiteral("TextPred"));
    h.textZa = row.text(0, QStringLiteral("TextZa"));
    h.poznamka = row.text(0, Col::Poznamka);
    m_levelFromAddress = row.boolean(0, QStringLiteral("CenHladAdr"));
    m_ownLevel = row.text(0, Col::CenHladina);
    // The address texts are the offer's own copy, but the price level is read from the address as
    // it is now, so a level changed in the address book applies when the offer is next opened.
    if (m_addressId != 0) {
        // An address deleted since it was linked leaves the address level empty.
        const Dataset level =
            db().agenda.query(QStringLiteral("SELECT CenHladina FROM Adresar WHERE ID = ") +
                              QString::number(m_addressId));
        if (!level.isEmpty())
            m_addressLevel = level.text(0, 0);
    }
}

void OfferCard::loadItems(qint64 sourceId, bool asCopy)
{
    loadItemRows(db().agenda.query(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = ") +
                                   QString::number(sourceId)),
                 asCopy);
}

// Appends the stored items to the card's table. Columns found in both tables are copied; one
// missing on either side is skipped, leaving the card's field unset. ID, NakCena and PocetMJ are
// required in the source.
void OfferCard::loadItemRows(const Dataset& stored, bool asCopy)
{
    // Bind the fields once: the stored table may hold more columns than the card.
    struct Pair {
        int from, to;
    };
    std::vector<Pair> pairs;
    for (const QString& column : itemColumns()) {
        const int from = stored.fieldIndex(column);
        const int to = m_items.fieldIndex(column);
        if (from >= 0 && to >= 0)
            pairs.push_back({from, to});
    }
    const int fId = stored.requireField(Col::ID);
    const int fLock = m_items.requireField(Col::LockID);
    const int fNakCena = stored.requireField(Col::NakCena);
    const int fPocet = stored.requireField(QStringLiteral("PocetMJ"));
    const int fNakCenaPol = m_items.requireField(QStringLiteral("NakCenaPol"));
    for (int r = 0; r < stored.rowCount(); ++r) {
        const int row = m_items.appendRow();
        for (const Pair& p : pairs)
            m_items.setValue(row, p.to, stored.value(r, p.from));
        // LockID carries the item's database key to the save. For a copy it is -1, the same mark
        // storeItem() gives a new item, so the source offer's rows are not written to.
        m_items.setValue(row, fLock, asCopy ? qint64(-1) : stored.integer(r, fId));
        // NakCenaPol is not a stored column, so it is derived again on loading: a purchase price
        // of 12.5 and a quantity of 4 give 50. markedSums() relies on it.
        m_items.setValue(row, fNakCenaPol, stored.number(r, fNakCena) * stored.number(r, fPocet));
    }
}

// Prefills a new offer from the template named in the firm profile. Without a code, or when the
// code matches no template, the texts stay empty and the default title remains.
void OfferCard::applyDefaultTemplate()
{
    const QString code = firmProfile().defaultTemplate;
    if (code.isEmpty())
        return;
    const Dataset templates =
        db().agenda.query(QStringLiteral("SELECT * FROM NabSablony WHERE Zkratka = :Zkratka"),
                          {{Col::Zkratka, code}});
    if (templates.isEmpty())
        return;
    // applyTemplate() reads the dataset's current row, so the result is copied into a non-const
    // dataset that can be moved to its first row.
    Dataset positioned = templates;
    positioned.first();
    applyTemplate(positioned);
}

// ---- validating, saving, closing

bool OfferCard::validate()
{
    if (m_header.doklad.trimmed().isEmpty()) {
        ui().information(QStringLiteral("Musíte vyplnit číslo dokladu."));
        return false;
    }
    // Without the offers' series the automatic number would be stored as
    // "<automaticky>"; the number has to be typed then.
    if (isNewOffer() && !m_numberEditable &&
        db().agenda
            .query(QStringLiteral("SELECT ID FROM CisRady WHERE ModulOzn = :ModulOzn"),
                   {{QStringLiteral("ModulOzn"), QStringLiteral("NB")}})
            .isEmpty()) {
        ui().information(QStringLiteral("Číselná řada nabídek (NB) neexistuje, nelze přidělit "
                                        "automatické číslo dokladu. Zrušte automatické číslo a "
                                        "zadejte číslo dokladu ručně."));
        return false;
    }
    if (isNewOffer() && m_addressId == 0 && !m_header.adrNazev.trimmed().isEmpty() &&
        !ui().confirm(QStringLiteral(
            "Zadaná adresa nemá vazbu na adresář firem (doporučení: pokud je to možné, vybírejte "
            "adresu z adresáře). Opravdu chcete pokračovat ?")))
        return false;
    // Runs when both dates are filled in. With issue on 12 May and validity to 10 May the user is
    // asked; after a yes, 10 May is remembered and passes next time, while changing the validity
    // to 11 May asks again. reset() forgets the accepted date.
    if (m_header.datPlatnosti.isValid() && m_header.datVystaveni.isValid() &&
        m_header.datPlatnosti < m_header.datVystaveni &&
        m_header.datPlatnosti != m_validityAccepted) {
        // Asked once: a validity the user kept is not questioned again on the next OK.
        if (!ui().confirm(QStringLiteral("Platnost nabídky (") + dateText(m_header.datPlatnosti) +
                          QStringLiteral(") končí před datem vystavení (") +
                          dateText(m_header.datVystaveni) +
                          QStringLiteral("). Opravdu chcete nabídku uložit s touto platností ?")))
            return false;
        m_validityAccepted = m_header.datPlatnosti;
    }
    // A settlement date is kept just where settlementDateUsable() allows one. There an empty date
    // becomes today after a confirmation, and a refusal stops the save; elsewhere any date left
    // over is cleared.
    if (settlementDateUsable()) {
        if (!m_header.datVyrizeni.isValid()) {
            if (!ui().confirm(QStringLiteral("Není vyplněný datum vyřízeni (zamítnutí). Chcete "
                                             "dosadit dnešní datum ?")))
                return false;
            m_header.datVyrizeni = QDate::currentDate();
        }
    } else {
        m_header.datVyrizeni = QDate();
    }
    return true;
}

// Writes header, items and document links, and returns 0 when everything was stored, otherwise -1
// after a failed step. It does not validate and does not release the lock; validate() comes before
// it and close() after.
int OfferCard::save()
{
    if (!m_canSave)
        return -1;
    // A lost link to the server took the card's lock with it: when another
    // workstation took the offer meanwhile, nothing is saved over its work.
    if (m_lock.isTaken() && !m_lock.stillHeld()) {
        ui().information(QString::fromUtf8(kRecordInUse));
        return -1;
    }
    WorkingScope working(QStringLiteral(
        "Prosím čekejte... probíhá ukládání nabídky, příp. kopírování dokumentů do sdílené "
        "složky (to může nějaký čas trvat)"));
    // A copy counts as new here: it gets a number, an INSERT and its own ID.
    const bool existing = m_mode == Mode::Edit;
    // A number typed by the user, allowed by releaseNumber(), is kept. Otherwise one is taken from
    // the NB series, whose existence validate() has checked. This must come before the parameters
    // are built, since they copy the number by value.
    if (!existing && !m_numberEditable) {
        const DocumentNumber number = TakeDocumentNumber(QStringLiteral("NB"));
        if (number.found)
            m_header.doklad = number.text;
    }

    const OfferTotals t = totals();
    const Header& h = m_header;
    // The short texts are cut to fixed lengths here, while TextPred, TextZa and Poznamka go in
    // whole. The map holds the parameters common to INSERT and UPDATE; those for a new row are
    // added below.
    QVariantMap p{
        {QStringLiteral("Doklad"), h.doklad.left(10)},
        {Col::Popis, h.popis.left(50)},
        {QStringLiteral("ZpPlatby"), h.zpPlatby.left(20)},
        {QStringLiteral("Doprava"), h.doprava.left(20)},
        {QStringLiteral("DatVystaveni"), dateParam(h.datVystaveni)},
        {QStringLiteral("DatVyrizeni"), dateParam(h.datVyrizeni)},
        {QStringLiteral("DatPlatnosti"), dateParam(h.datPlatnosti)},
        {QStringLiteral("AdrCislo"), m_addressId},
        {QStringLiteral("AdrNazev"), h.adrNazev.left(50)},
        {QStringLiteral("AdrUlice"), h.adrUlice.left(30)},
        {QStringLiteral("AdrPsc"), h.adrPsc.left(10)},
        {QStringLiteral("AdrMisto"), h.adrMisto.left(40)},
        {QStringLiteral("AdrICO"), h.adrICO.left(10)},
        {QStringLiteral("AdrDIC"), h.adrDIC.left(20)},
        {QStringLiteral("Nadpis"), (m_title.isEmpty() ? kDefaultTitle : m_title).left(50)},
        {QStringLiteral("TextPred"), h.textPred},
        {QStringLiteral("TextZa"), h.textZa},
        {Col::Poznamka, h.poznamka},
        {QStringLiteral("AdrKontakt"), h.adrKontakt.left(85)},
        {QStringLiteral("IDStav"), h.idStav},
        {QStringLiteral("SazDPHZakl"), m_vatBasic},
        {QStringLiteral("SazDPHSniz"), m_vatReduced},
        {QStringLiteral("NabZaok"), m_nabZaok},
        {QStringLiteral("Celkem"), twoDecimals(t.celkem)},
        {QStringLiteral("CelkemBDPH"), twoDecimals(t.celkemBDPH)},
        {QStringLiteral("Zisk"), twoDecimals(t.zisk)},
        {QStringLiteral("CelkemNC"), twoDecimals(t.celkemNC)},
        {QStringLiteral("CenHladAdr"), m_levelFromAddress},
        {Col::CenHladina, m_ownLevel},
        {QStringLiteral("UpravID"), app().userNumber},
    };
    Connection& firm = db().agenda;
    const QString table = QStringLiteral("Nabidky");
    // The header, the items and the links are one transaction: a workstation or
    // server that goes away in the middle leaves the offer whole or absent, never
    // a header without its items. A step that fails still lets the others run, and
    // what they wrote is committed, as statement by statement.
    std::optional<Transaction> saving;
    try {
        saving.emplace(firm);
        int changed;
        if (existing) {
            changed = firm.execute(QString::fromUtf8(kUpdateOffer) + QString::number(m_id), p);
        } else {
            p.insert(QStringLiteral("VytvorID"), app().userNumber);
            p.insert(QStringLiteral("Vytvoril"), app().userName.left(50));
            p.insert(QStringLiteral("Verze"), 1);
            changed = firm.execute(QString::fromUtf8(kInsertOffer), p);
            // @@IDENTITY gives the last key generated on this connection, so it has to be read
            // right after the header's INSERT, before storeItems() inserts items with keys of
            // their own. The items and links need m_id as their owner.
            if (changed > 0)
                m_id = firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        }
        // No changed row means the offer was not stored, for instance because its row no longer
        // exists, so items and links must not follow.
        if (changed < 1) {
            ui().error(saveFailedMessage(table));
            return -1;
        }
    } catch (const DbError&) {
        ui().error(saveFailedMessage(table));
        return -1;
    }

    Dataset& list = db().adqNabidky;
    if (list.isOpen()) {
        if (existing)
            RequeryAndRelocate(list);
        else if (!relocateToNewRow(list, m_id))
            return -1;
    }
    // Every step runs even when one before it failed; the offer counts as saved
    // only when all of them succeeded.
    bool stored = storeItems(existing);
    copyDocumentsToSharedFolder(m_documents, 2, m_id);
    // The call stands to the left of && on purpose: with the operands swapped, a failed
    // storeItems() would short-circuit and the links would not be stored.
    stored = storeDocumentLinks(m_documents, 2, m_id, existing) && stored;
    try {
        saving->commit();
    } catch (const DbError&) {
        if (stored) // a failed step has reported the save already
            ui().error(saveFailedMessage(table));
        return -1;
    }
    return stored ? 0 : -1;
}

// Wraps storeItemRows() in a transaction and returns whether all item rows were stored. rowsStored
// starts as true so that an exception from beginning the transaction is reported too.
bool OfferCard::storeItems(bool existing)
{
    Connection& firm = db().agenda;
    // Inside the save's transaction (joined), or one of its own: what reaches the
    // database is the same as statement by statement (a failure ends the step, the
    // rows before it stay), without a disk flush per item. A commit the engine
    // refuses (another workstation holds the file past the busy timeout) takes the
    // step back.
    bool rowsStored = true;
    try {
        Transaction items = Transaction::joinOrBegin(firm);
        rowsStored = storeItemRows(firm, existing);
        items.commit();
    } catch (const DbError&) {
        if (rowsStored) // a failed row has reported the step already
            ui().error(saveFailedMessage(kNabPolozky));
        return false;
    }
    return rowsStored;
}

// Describes the items to StoreChildRows(): table, owner, key field, the two commands and a
// function giving a row's parameters. The work on the rows is done there.
bool OfferCard::storeItemRows(Connection& firm, bool existing)
{
    std::vector<int> fields;
    for (const QString& column : itemColumns())
        fields.push_back(m_items.requireField(column));
    ChildRows how;
    how.table = kNabPolozky;
    how.ownerColumn = QStringLiteral("CisloNab");
    how.ownerId = m_id;
    how.keyField = m_items.requireField(Col::LockID);
    how.insertSql = QString::fromUtf8(kInsertItem);
    how.updateSql = QString::fromUtf8(kUpdateItem);
    // fields was filled in the order of itemColumns(), so one index serves both the parameter name
    // and the value. The lambda refers to the local vector, so it must not outlive this method.
    how.values = [this, &fields](int r) {
        QVariantMap p;
        for (size_t i = 0; i < fields.size(); ++i)
            p.insert(itemColumns()[int(i)], m_items.value(r, fields[i]));
        return p;
    };
    return StoreChildRows(firm, m_items, how, existing);
}

// Ends the card after a save or without one. After a save the list is to return to this offer,
// which matters for a new one, and printing is requested when the offer is new and the profile
// asks for it.
void OfferCard::close(bool saved)
{
    m_lock.release();
    if (saved) {
        if (m_id > 0)
            m_returnId = m_id;
        m_printAfterSave = isNewOffer() && firmProfile().offerPrintOnCreate;
    }
    restoreList();
}

// Releases the lock and hands the list back with its filter and position. Clearing m_listTaken
// first makes a repeated call harmless to the list. The filter goes back before the row is sought,
// so the position is set in the filtered list.
void OfferCard::restoreList()
{
    m_lock.release();
    if (!m_listTaken)
        return;
    m_listTaken = false;
    Dataset& list = db().adqNabidky;
    if (!list.isOpen())
        return;
    if (!m_listFilter.isEmpty())
        list.setFilter(m_listFilter);
    if (m_returnId > 0)
        list.locate(Col::ID, m_returnId);
}

// True means the card may be left. The question appears when the profile asks for it and something
// has changed; otherwise leaving goes through silently.
bool OfferCard::confirmLeave() const
{
    if (!firmProfile().askOnLeave || !m_modified)
        return true;
    return ui().confirm(QStringLiteral("Opustit doklad bez uložení ?"));
}

// ---- number, title

bool OfferCard::releaseNumber()
{
    if (m_mode != Mode::Edit) {
        if (!m_numberEditable) {
            if (!ui().confirm(QStringLiteral("Opravdu chcete zrušit automatické číslo dokladu ?")))
                return false;
            m_header.doklad.clear();
            m_numberEditable = true;
        }
        return true;
    }
    if (!ui().confirm(QStringLiteral("Opravdu chcete přepsat číslo dokladu ?")))
        return false;
    m_numberEditable = true;
    return true;
}

void OfferCard::setTitle(const QString& title)
{
    m_title = title.left(50);
    m_modified = true;
}

// An earlier version is marked with its number, for example "Nabídka - verze 2 (dřívější verze,
// jen pro čtení)"; otherwise the caption is just the title.
QString OfferCard::caption() const
{
    const QString title = m_title.isEmpty() ? kDefaultTitle : m_title;
    if (m_earlierVersion)
        return title + QStringLiteral(" - verze ") + QString::number(m_version) +
               QStringLiteral(" (dřívější verze, jen pro čtení)");
    return title;
}

// ---- address

bool OfferCard::unlinkAddress()
{
    if (m_addressId == 0)
        return true;
    if (!ui().confirm(
            QStringLiteral("Opravdu chcete zrušit stávající adresu na dokladu a vybrat jinou ?")))
        return false;
    // The address list opens on the removed address.
    firmProfile().addressId = int(m_addressId);
    Dataset& addresses = db().adqAdresar;
    if (addresses.isOpen())
        addresses.locate(Col::ID, m_addressId);
    m_header.adrNazev.clear();
    m_header.adrKontakt.clear();
    m_header.adrUlice.clear();
    m_header.adrPsc.clear();
    m_header.adrMisto.clear();
    m_header.adrICO.clear();
    m_header.adrDIC.clear();
    m_addressId = 0;
    m_addressLevel.clear();
    m_modified = true;
    return true;
}

// Copies the address into the header, replacing what was there, and returns the text to show the
// user: the name and the address's message, or an empty string without a message. As an empty
// result also comes back for an address that does not exist, ok is what tells the two apart; in
// that case the header is unchanged.
QString OfferCard::linkAddress(qint64 id, bool* ok)
{
    const Dataset a = db().agenda.query(QStringLiteral("SELECT * FROM Adresar WHERE ID = ") +
                                        QString::number(id));
    if (ok)
        *ok = !a.isEmpty();
    if (a.isEmpty())
        return QString();
    m_addressId = id;
    m_header.adrNazev = a.text(0, Col::Nazev);
    m_header.adrUlice = a.text(0, QStringLiteral("Ulice"));
    m_header.adrPsc = a.text(0, QStringLiteral("Psc"));
    m_header.adrMisto = a.text(0, QStringLiteral("Misto"));
    m_header.adrICO = a.text(0, QStringLiteral("ICO"));
    m_header.adrDIC = a.text(0, QStringLiteral("DIC"));
    m_addressLevel = a.text(0, Col::CenHladina);
    const Dataset contacts = db().agenda.query(
        QStringLiteral("SELECT * FROM Kontakty WHERE CisloAdr = ") + QString::number(id));
    // Cleared first so that an address without a contact to show does not keep the previous one.
    // The first contact with Zobrazit set is taken, and trimmed() drops the blanks left when the
    // title before or after the name is empty.
    m_header.adrKontakt.clear();
    for (int r = 0; r < contacts.rowCount(); ++r) {
        if (!contacts.boolean(r, QStringLiteral("Zobrazit")))
            continue;
        const QString full = contacts.text(r, QStringLiteral("TitulPred")) + u' ' +
                             contacts.text(r, QStringLiteral("Prijmeni")) + u' ' +
                             contacts.text(r, QStringLiteral("Jmeno")) + u' ' +
                             contacts.text(r, QStringLiteral("TitulZa"));
        m_header.adrKontakt = full.trimmed().left(85);
        break;
    }
    m_modified = true;
    const QString message = a.text(0, QStringLiteral("Zprava")).trimmed();
    if (message.isEmpty())
        return QString();
    return m_header.adrNazev + QStringLiteral("\r\r") + message;
}

// ---- price level

void OfferCard::setLevelFromAddress(bool on)
{
    m_levelFromAddress = on;
    m_modified = true;
}

void OfferCard::setOwnLevel(const QString& code)
{
    m_ownLevel = code.left(10);
    m_modified = true;
}

// Asked after a change of address; levelQuestion() is the variant for a changed level. Both show
// the effective level and just build the text: the prices change when applyLevelToAllItems() is
// called.
QString OfferCard::addressLevelQuestion() const
{
    return QStringLiteral("Došlo ke změně adresy, mohla se tedy změnit i cenová hladina dokladu - "
                          "chcete promítnout nastavenou cenovou hladinu do položek ?\r\r• tato "
                          "funkce zaktualizuje prodejní cenu na všech ceníkových položkách podle "
                          "zadané cenové hladiny (vychází se ze současných cen v ceníku)\r\r") +
           LevelLine(effectiveLevel()) +
           QStringLiteral("\r\r• změna se dotkne VŠECH ceníkových položek (mimo uzamčených), bez "
                          "ohledu na označení\r\r\rChcete tyto změny nyní provést ?");
}

QString OfferCard::levelQuestion() const
{
    return QStringLiteral("Chcete promítnout změnu cenové hladiny do položek ?\r\r• tato funkce "
                          "zaktualizuje prodejní cenu na všech ceníkových položkách podle zadané "
                          "cenové hladiny (vychází se ze současných cen v ceníku)\r\r") +
           LevelLine(effectiveLevel()) +
           QStringLiteral("\r\r• změna se dotkne VŠECH ceníkových položek (mimo uzamčených), bez "
                          "ohledu na označení\r\r\rPokračovat ?");
}

QString OfferCard::clearLevelQuestion()
{
    return QStringLiteral("Chcete na všechny ceníkové položky dosadit základní prodejní cenu z "
                          "ceníku ? Změna se dotkne VŠECH ceníkových položek (mimo uzamčených), "
                          "bez ohledu na označení.\r\r\rPokračovat ?");
}

// Works on the card's items in memory with scope All, so marks do not narrow it. The new prices
// reach the database with the next save().
QStringList OfferCard::applyLevelToAllItems()
{
    m_modified = true;
    return ApplyLevelToItems(m_items, LevelSource::OfferLevel, ItemScope::All, effectiveLevel());
}

// Computed from the current items with the offer's own rates and rounding, whereas the way VAT is
// summed follows the firm setting valid now. The same offer can therefore total differently after
// that setting changes.
OfferTotals OfferCard::totals() const
{
    return ComputeOfferTotals(m_items, m_vatBasic, m_vatReduced, m_nabZaok,
                              firmSettings().vatFromRateSums ? OfferVat::RateSums
                                                             : OfferVat::ItemSums);
}

// ---- items

qint64 OfferCard::nextPoradi() const
{
    const int f = m_items.requireField(Col::Poradi);
    qint64 highest = 0;
    for (int r = 0; r < m_items.rowCount(); ++r)
        highest = std::max(highest, m_items.integer(r, f));
    return highest + 1;
}

// Writes an item into the card, appending it when row is negative, and returns its row in the
// view. The purchase total is derived here, so the caller's nakCenaPol is not used. LockID is
// taken from the table, or -1 for a new row, so an edited item keeps its database key whatever the
// caller passes.
int OfferCard::storeItem(int row, const OfferItem& item)
{
    OfferItem stored = item;
    stored.nakCenaPol = stored.nakCena * stored.pocetMJ;
    if (row < 0) {
        row = m_items.appendRow();
        stored.lockId = -1;
    } else {
        stored.lockId = m_items.integer(row, Col::LockID);
    }
    // The storage row is noted because rebuilding the view may move the item, for example after
    // its Poradi changed; the view row passed in could then point to another item.
    const int storage = m_items.storageRow(row);
    writeOfferItem(m_items, row, stored);
    m_items.rebuildView();
    const int position = m_items.viewPosition(storage);
    m_items.setCurrentRow(position);
    // Storing an item replaces the rounding loaded with the offer by the current firm setting, so
    // the totals may follow a different rounding from then on.
    m_nabZaok = firmSettings().roundOfferTotal ? 1 : 0;
    m_modified = true;
    return position;
}

void OfferCard::removeItem(int row)
{
    if (row < 0 || row >= m_items.rowCount())
        return;
    m_items.removeRow(row);
    m_modified = true;
}

// Makes Poradi run 1 to n in the order now shown, closing gaps and removing duplicates. Callers
// that hold view rows must look them up again, since the view is rebuilt.
void OfferCard::renumberItems()
{
    const int f = m_items.requireField(Col::Poradi);
    for (int r = 0; r < m_items.rowCount(); ++r)
        m_items.setValue(r, f, qint64(r + 1));
    m_items.rebuildView();
}

// Swaps an item with the one direction rows away, -1 for up and 1 for down, and returns false when
// either row is out of range.
bool OfferCard::moveItem(int row, int direction)
{
    m_modified = true;
    const int neighbour = row + direction;
    if (row < 0 || row >= m_items.rowCount() || neighbour < 0 || neighbour >= m_items.rowCount())
        return false;
    const int moved = m_items.storageRow(row);
    const int other = m_items.storageRow(neighbour);
    // Renumbering first makes the swap work on distinct values. With Poradi 3, 7, 7, swapping the
    // last two as they stand would change nothing; renumbered to 1, 2, 3, moving the last one up
    // gives it 2 and its neighbour 3.
    renumberItems();
    const int f = m_items.requireField(Col::Poradi);
    // The positions are looked up again from the storage rows because renumbering has rebuilt the
    // view.
    const int movedPos = m_items.viewPosition(moved);
    const int otherPos = m_items.viewPosition(other);
    const qint64 a = m_items.integer(movedPos, f);
    const qint64 b = m_items.integer(otherPos, f);
    m_items.setValue(movedPos, f, b);
    m_items.setValue(otherPos, f, a);
    m_items.sortBy(Col::Poradi);
    m_items.setCurrentRow(m_items.viewPosition(moved));
    return true;
}

// Makes the sorted order permanent: the rows are sorted by the field, then numbered in that order,
// so the offer opens in the same order after a save.
void OfferCard::sortItems(const QString& field)
{
    m_items.sortBy(field);
    renumberItems();
    m_modified = true;
}

// Sets or clears IgnorHr on the marked items; row counts just when nothing is marked. With no
// marks and a row out of range no item changes.
void OfferCard::setItemLocks(bool locked, int row)
{
    const int f = m_items.requireField(QStringLiteral("IgnorHr"));
    QList<int> rows = m_items.markedRows();
    if (rows.isEmpty() && row >= 0 && row < m_items.rowCount())
        rows << row;
    for (int r : rows)
        m_items.setValue(r, f, locked);
    m_modified = true;
}

// Adds up the line amounts held in the table, which already include the quantity; nothing is
// recalculated here.
OfferCard::MarkedSums OfferCard::markedSums() const
{
    MarkedSums s;
    const int fNc = m_items.requireField(QStringLiteral("NakCenaPol"));
    const int fB = m_items.requireField(QStringLiteral("PCBDPHPOL"));
    const int fS = m_items.requireField(QStringLiteral("PCSDPHPOL"));
    const int fZ = m_items.requireField(QStringLiteral("ZiskPol"));
    for (int r : m_items.markedRows()) {
        s.nakCenaPol += m_items.number(r, fNc);
        s.pcbdphPol += m_items.number(r, fB);
        s.pcsdphPol += m_items.number(r, fS);
        s.ziskPol += m_items.number(r, fZ);
    }
    return s;
}

// With 2 of 5 items marked this gives " Označeno 2 z 5 ", and with none marked an empty string.
QString OfferCard::marksLabel() const
{
    const int marked = m_items.markedCount();
    if (marked == 0)
        return QString();
    return QStringLiteral(" Označeno ") + QString::number(marked) + QStringLiteral(" z ") +
           QString::number(m_items.rowCount()) + u' ';
}

// ---- documents

int OfferCard::storeDocument(int row, const QString& popis, const QString& link, bool copy)
{
    m_modified = true;
    return storeDocumentLink(m_documents, row, popis, link, copy);
}

// Takes the link out of the card's table; the database is not touched before save(). A row out of
// range is ignored.
void OfferCard::removeDocument(int row)
{
    if (row < 0 || row >= m_documents.rowCount())
        return;
    m_documents.removeRow(row);
    m_modified = true;
}

qint64 OfferCard::documentOwner() const
{
    const Dataset& list = db().adqNabidky;
    if (list.isOpen() && !list.eof())
        return list.integer(Col::ID);
    return m_id;
}

QString OfferCard::resolvedDocument(int row) const
{
    // The 2 has to match the value used when the offer's links are loaded, copied and stored.
    return resolveLink(m_documents.text(row, QStringLiteral("File")), 2, documentOwner());
}

// ---- templates

bool OfferCard::confirmTemplate()
{
    if (m_templateAsked)
        return true;
    // With both texts empty nothing would be overwritten, so there is no question.
    if (m_header.textPred.isEmpty() && m_header.textZa.isEmpty())
        return true;
    m_templateAsked = true;
    return ui().confirm(QStringLiteral("Změna šablony způsobí přepsání polí \"Text před "
                                       "položkami\" a \"Text za položkami\". Pokračovat ?"));
}

// Overwrites both texts and the title from the dataset's current row without asking;
// confirmTemplate() is the question that belongs before it. A dataset standing past its end
// changes nothing. An empty title is allowed, as caption() and save() fall back to the default
// one.
void OfferCard::applyTemplate(const Dataset& templates)
{
    if (templates.eof())
        return;
    m_header.textPred = templates.text(QStringLiteral("TextPred"));
    m_header.textZa = templates.text(QStringLiteral("TextZa"));
    m_title = templates.text(QStringLiteral("Nadpis")).left(50);
    m_modified = true;
}
