/*
 * Loads one address with its contact persons and document links into memory, checks the input and
 * writes it back to the firm database. open() resets the card, settles the record lock and only
 * then reads; the dialogs change the memory tables through storeContact() and storeDocument().
 * save() writes the address first, because its ID names the shared folder and owns the child rows.
 * m_id ties these steps together: below 1 the address is new. In the same way a key of -1 marks a
 * contact or link with no stored row yet. The free link functions take a kind, so offers can use
 * them too.
 */
#include "addressbook/AddressCard.h"

#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/ChildRows.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

const char* const kSharedLinkPrefix = "%SDILENA_SLOZKA%";

namespace {

const QString kAdresar = QStringLiteral("Adresar");

QString msg(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The data folder is joined without a separator, so it must already end in one. For firm F and
// owner 7, kind 1 gives "Dokumenty/F/7/" below it and kind 2 "Dokumenty/F/Nabidky/7/"; the extra
// level keeps an address and an offer with the same number apart. An owner without an ID (-1)
// would get a folder named "-1", so files are copied only once the ID is known.
QString documentFolder(int kind, qint64 ownerId)
{
    const AppState& s = app();
    QString folder = s.dataFolder + QStringLiteral("Dokumenty/") + s.currentFirm + u'/';
    if (kind == 2)
        folder += QStringLiteral("Nabidky/");
    folder += QString::number(ownerId) + u'/';
    return NormalizeFolder(resolvePathCase(folder));
}

bool isSharedLink(const QString& link)
{
    // 16 is the length of kSharedLinkPrefix, and resolveLink() skips the same 16 characters, so a
    // changed prefix needs both numbers changed. Only the link is upper-cased, which works because
    // the constant is in capitals. A link shorter than the prefix compares unequal.
    return link.left(16).toUpper() == QLatin1String(kSharedLinkPrefix);
}

QString resolveLink(const QString& link, int kind, qint64 ownerId)
{
    if (!isSharedLink(link))
        return link;
    // For address 7, "%sdilena_slozka%a.pdf" becomes the address's folder followed by "a.pdf". The
    // same stored text therefore points to another file when the owner differs.
    return documentFolder(kind, ownerId) + link.mid(16, 255);
}

const QList<AddressCard::AddressField>& AddressCard::addressFields()
{
    // The spelling here is the key in m_values and the parameter name in save(). A new entry also
    // has to go into both the UPDATE and the INSERT there, or it is edited but not stored.
    static const QList<AddressField> fields = {
        {"Nazev", 50}, {"Ulice", 30},   {"Psc", 10},     {"Misto", 40},   {"Stat", 20},
        {"ICO", 10},   {"DIC", 20},     {"Telefon", 30}, {"Fax", 30},     {"Email", 50},
        {"WWW", 50},   {"Poznamka", 0}, {"EANKod", 20},  {"Zprava", 255}, {"CenHladina", 10},
    };
    return fields;
}

const QStringList& AddressCard::contactDataFields()
{
    // These names are used three ways: as fields of the memory table, as columns of Kontakty and
    // as SQL parameters. "Zobrazit" is the one Boolean among them, which is why the loops over
    // this list treat it apart.
    static const QStringList fields = {QStringLiteral("TitulPred"),
                                       QStringLiteral("TitulZa"),
                                       QStringLiteral("Prijmeni"),
                                       QStringLiteral("Jmeno"),
                                       QStringLiteral("Ulice"),
                                       QStringLiteral("PSC"),
                                       QStringLiteral("Misto"),
                                       QStringLiteral("Telefon"),
                                       QStringLiteral("Mobil"),
                                       QStringLiteral("Email"),
                                       Col::Poznamka,
                                       QStringLiteral("Funkce"),
                                       QStringLiteral("Zobrazit")};
    return fields;
}

QList<FieldDef> AddressCard::contactTableFields()
{
    // LockID carries the ID of the contact's row in Kontakty, or -1 while it has none;
    // storeContacts() passes it on as the row key.
    return {{Col::LockID, FieldType::Integer, 0},
            {QStringLiteral("TitulPred"), FieldType::String, 15},
            {QStringLiteral("TitulZa"), FieldType::String, 20},
            {QStringLiteral("Prijmeni"), FieldType::String, 30},
            {QStringLiteral("Jmeno"), FieldType::String, 20},
            {QStringLiteral("Ulice"), FieldType::String, 30},
            {QStringLiteral("PSC"), FieldType::String, 10},
            {QStringLiteral("Misto"), FieldType::String, 40},
            {QStringLiteral("Telefon"), FieldType::String, 30},
            {QStringLiteral("Mobil"), FieldType::String, 30},
            {QStringLiteral("Email"), FieldType::String, 50},
            {Col::Poznamka, FieldType::String, 0},
            {QStringLiteral("Funkce"), FieldType::String, 35},
            {QStringLiteral("Zobrazit"), FieldType::Bool, 0}};
}

QList<FieldDef> AddressCard::documentTableFields()
{
    // ID is the key of the stored link, or -1 for a new one. CopyFile exists only in memory: it
    // asks the next save to copy the file, and is not written to the database.
    return {{Col::ID, FieldType::Integer, 0},
            {Col::Popis, FieldType::String, 50},
            {QStringLiteral("File"), FieldType::String, 255},
            {QStringLiteral("CopyFile"), FieldType::Bool, 0},
            {QStringLiteral("Empty"), FieldType::String, 1}}; // the icon column
}

AddressCard::AddressCard() : m_contacts(contactTableFields()), m_documents(documentTableFields()) {}

// The column is matched without regard to case but stored under the spelling of addressFields(),
// because value() looks it up in a case-sensitive map. An unknown column is ignored silently.
void AddressCard::setValue(const QString& column, const QString& text)
{
    for (const AddressField& f : addressFields()) {
        if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0) {
            // A Psc of 12 characters keeps its first 10; Poznamka has length 0 and is kept whole.
            m_values[QLatin1String(f.column)] = f.length > 0 ? text.left(f.length) : text;
            return;
        }
    }
}

int AddressCard::open(Mode mode, qint64 id)
{
    m_mode = mode;
    m_canSave = true;
    m_values.clear();
    m_contacts.clear();
    m_documents.clear();
    // A card object can be opened again, so the lock of the previous address goes first. With m_id
    // back at -1, the early returns below leave a card that refers to no record.
    m_lock.release();
    m_id = -1;
    m_contacts.sortBy(QStringLiteral("Prijmeni"));
    m_documents.sortBy(Col::Popis);
    if (mode == Mode::New)
        return 0;

    WorkingScope working(QStringLiteral("Načítám adresu\rprosím čekejte..."));

    // Another workstation may have changed the list since it was read.
    Dataset& list = db().adqAdresar;
    // The list is read again only when it is open and its table has changed. A failure ends here,
    // before a lock is taken.
    if (list.isOpen() && stampIsNewer(kAdresar) && RequeryAndRelocate(list) != 0) {
        ui().warning(msg(kRefreshFailed));
        return -1;
    }
    // The lock is decided before the record is read: a card that takes it reads
    // what the previous holder saved, and a read-only card shows what was saved
    // while its user read the message.
    if (mode != Mode::Copy) {
        // A copy skips this block since its source is only read. Held is not an error: the card
        // opens, but save() will refuse. On Failed, m_id is still -1.
        switch (m_lock.open(QString::fromLatin1(LockPart::Adresar), id)) {
        case RecordLock::Result::Failed:
            return -1;
        case RecordLock::Result::Held:
            m_canSave = false;
            break;
        case RecordLock::Result::Taken:
            break;
        }
        m_id = id;
    }
    // Viewing stays read-only even when this card got the lock itself.
    if (mode == Mode::View)
        m_canSave = false;
    const Dataset row =
        db().agenda.query(QStringLiteral("SELECT * FROM Adresar WHERE ID = :ID"), {{Col::ID, id}});
    // The address may have been deleted since the list was read. The lock taken above has to be
    // given back, because the card will not be shown.
    if (row.isEmpty()) {
        m_lock.release();
        m_id = -1;
        ui().warning(msg(kRefreshFailed));
        return -1;
    }

    // Loading goes through setValue() as well, so a stored text longer than its field's limit is
    // cut here already.
    for (const AddressField& f : addressFields())
        setValue(QLatin1String(f.column), row.text(0, QLatin1String(f.column)));

    const bool asCopy = mode == Mode::Copy;
    m_id = id; // the contacts and links are read by the source's ID
    loadContacts(asCopy);
    loadDocumentLinks(m_documents, 1, id, asCopy);
    // From here on a copy counts as new, so save() inserts a record instead of overwriting the
    // source. This has to wait until both loaders have run: loadContacts() reads by m_id.
    if (asCopy)
        m_id = -1;
    m_contacts.rebuildView();
    m_contacts.first();
    m_documents.rebuildView();
    m_documents.first();
    return 0;
}

void AddressCard::loadContacts(bool asCopy)
{
    const Dataset stored = db().agenda.query(
        QStringLiteral("SELECT * FROM Kontakty WHERE CisloAdr = ") + QString::number(m_id));
    for (int r = 0; r < stored.rowCount(); ++r) {
        const int row = m_contacts.appendRow();
        // With its original ID, a contact of a copy would be saved by updating the source's
        // contact; -1 makes it a row of its own.
        m_contacts.setValue(row, Col::LockID, asCopy ? qint64(-1) : stored.integer(r, Col::ID));
        for (const QString& f : contactDataFields()) {
            if (f == QLatin1String("Zobrazit"))
                m_contacts.setValue(row, f, stored.boolean(r, f));
            else
                m_contacts.setValue(row, f, stored.text(r, f));
        }
    }
}

void loadDocumentLinks(Dataset& documents, int kind, qint64 sourceId, bool asCopy)
{
    const Dataset stored = db().agenda.query(
        (kind == 2 ? QStringLiteral("SELECT * FROM DokumentyNab WHERE CisloNab = ")
                   : QStringLiteral("SELECT * FROM Dokumenty WHERE CisloAdr = ")) +
        QString::number(sourceId));
    for (int r = 0; r < stored.rowCount(); ++r) {
        const int row = documents.appendRow();
        const QString link = stored.text(r, QStringLiteral("Soubor"));
        documents.setValue(row, Col::ID, asCopy ? qint64(-1) : stored.integer(r, Col::ID));
        documents.setValue(row, Col::Popis, stored.text(r, Col::Popis));
        // A copy gets its own copy of every file of the source's shared folder.
        documents.setValue(row, QStringLiteral("File"),
                           asCopy ? resolveLink(link, kind, sourceId) : link);
        // Only links into the shared folder are marked, as plain paths serve both owners
        // unchanged. The marked ones were resolved with the source's ID just above; with the
        // prefix left in, they would point into the new owner's folder, where the file does not
        // exist yet.
        documents.setValue(row, QStringLiteral("CopyFile"), asCopy && isSharedLink(link));
    }
}

bool AddressCard::isValidIco(const QString& ico)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,8}$"));
    const QString text = ico.trimmed();
    if (!digits.match(text).hasMatch())
        return false;
    // The first seven digits are weighted 8 down to 2. "19" becomes "00000019": the 1 has weight
    // 2, so the sum is 2 and 11 - 2 = 9 matches the last digit.
    const QString padded = text.rightJustified(8, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += padded.at(i).digitValue() * (8 - i);
    // The final % 10 folds the two-digit results: remainder 0 gives 11 and so 1, remainder 1 gives
    // 10 and so 0.
    return (11 - sum % 11) % 10 == padded.at(7).digitValue();
}

bool AddressCard::isValidDic(const QString& dic)
{
    // Only the form is tested, with no check digit, and the letters must be capitals: "cz12345678"
    // fails.
    static const QRegularExpression form(QStringLiteral("^CZ\\d{8,10}$"));
    return form.match(dic.trimmed()).hasMatch();
}

bool AddressCard::validate(QString* field) const
{
    // Gives each failing check one way out: it reports the column to the caller, who may pass
    // null, and returns false. When validation succeeds, `field` is left untouched.
    auto wrong = [field](const char* column) {
        if (field)
            *field = QLatin1String(column);
        return false;
    };
    // The name is the one rule the user cannot override; the checks after it only ask.
    if (value(Col::Nazev).trimmed().isEmpty()) {
        ui().information(QStringLiteral("Musíte vyplnit název adresy."));
        return wrong("Nazev");
    }
    const QString ico = value(QStringLiteral("ICO")).trimmed();
    // An empty IČO is allowed. Answering Yes to a wrong check digit does not end the checks: the
    // number is still looked up among the other addresses.
    if (!ico.isEmpty() && !isValidIco(ico) &&
        !ui().confirm(QStringLiteral("IČO nemá platný kontrolní součet. Přesto uložit?")))
        return wrong("ICO");
    // A saved address excludes its own ID, otherwise it would report itself as the duplicate. A
    // new one compares with -1 instead.
    if (!ico.isEmpty()) {
        // Another address with the same registration number is most likely the same firm.
        const Dataset others = db().agenda.query(
            QStringLiteral("SELECT Nazev FROM Adresar WHERE TRIM(ICO) = :ICO AND ID <> :ID "
                           "ORDER BY Nazev"),
            {{QStringLiteral("ICO"), ico}, {QStringLiteral("ID"), isNew() ? qint64(-1) : m_id}});
        if (!others.isEmpty()) {
            QString question = QStringLiteral("IČO ") + ico +
                               QStringLiteral(" již má v adresáři firma „") +
                               others.text(0, Col::Nazev) + QStringLiteral("“");
            // The question names the first firm in name order; the total in brackets includes that
            // firm.
            if (others.rowCount() > 1)
                question += QStringLiteral(" a další (celkem ") +
                            QString::number(others.rowCount()) + QStringLiteral(")");
            question += QStringLiteral(". Přesto uložit?");
            if (!ui().confirm(question))
                return wrong("ICO");
        }
    }
    const QString dic = value(QStringLiteral("DIC")).trimmed();
    if (!dic.isEmpty() && !isValidDic(dic) &&
        !ui().confirm(QStringLiteral("DIČ nemá platný tvar (CZ a 8 až 10 číslic). Přesto uložit?")))
        return wrong("DIC");
    return true;
}

// Does not call validate(), so the caller has to do that first. A read-only card gets -1 without a
// message.
int AddressCard::save()
{
    if (!m_canSave)
        return -1;
    WorkingScope working(QStringLiteral("Prosím čekejte... probíhá ukládání adresy, případně "
                                        "kopírování dokumentů do sdílené složky (to může nějaký "
                                        "čas trvat)"));

    QVariantMap params;
    for (const AddressField& f : addressFields())
        params.insert(QLatin1String(f.column), value(QLatin1String(f.column)));
    // Remembered before the INSERT, because that sets m_id and turns isNew() false. The later
    // steps still need to know whether the owner had stored child rows before this save.
    const bool existing = !isNew();
    Connection& firm = db().agenda;
    try {
        int changed = 0;
        if (existing) {
            changed = firm.execute(
                QStringLiteral("UPDATE Adresar SET Nazev = :Nazev, Ulice = :Ulice, Psc = :Psc, "
                               "Misto = :Misto, Stat = :Stat, ICO = :ICO, DIC = :DIC, Telefon = "
                               ":Telefon, Fax = :Fax, Email = :Email, WWW = :WWW, Poznamka = "
                               ":Poznamka, EANKod = :EANKod, Zprava = :Zprava, CenHladina = "
                               ":CenHladina WHERE ID = ") +
                    QString::number(m_id),
                params);
        } else {
            changed = firm.execute(
                QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, DIC, "
                               "Telefon, Fax, Email, WWW, Poznamka, EANKod, Zprava, CenHladina) "
                               "VALUES (:Nazev, :Ulice, :Psc, :Misto, :Stat, :ICO, :DIC, "
                               ":Telefon, :Fax, :Email, :WWW, :Poznamka, :EANKod, :Zprava, "
                               ":CenHladina)"),
                params);
            // @@IDENTITY is the last value generated on this connection, so it must be read before
            // anything else is inserted there. The documents and contacts below are stored under
            // this ID.
            if (changed > 0)
                m_id = firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        }
        // An UPDATE that matches no row raises no error; the count is what shows that the address
        // has been deleted meanwhile. Contacts and links are then not written either.
        if (changed < 1) {
            ui().error(saveFailedMessage());
            m_lock.release();
            return -1;
        }
    } catch (const DbError&) {
        ui().error(saveFailedMessage());
        m_lock.release();
        return -1;
    }

    Dataset& list = db().adqAdresar;
    if (list.isOpen()) {
        if (existing) {
            RequeryAndRelocate(list);
        } else if (!relocateToNewRow(list, m_id)) {
            m_lock.release();
            return -1;
        }
    }

    // Must come after the address has its ID, which names the target folder, and before the links
    // are stored, because it replaces the path of each copied file with the shared form.
    copyDocumentsToSharedFolder(m_documents, 1, m_id);
    // Both steps run even when the first failed; the address counts as saved only
    // when both succeeded.
    bool stored = storeDocumentLinks(m_documents, 1, m_id, existing);
    // The call stands to the left of && on purpose: the other way round, a failed link step would
    // skip the contacts.
    stored = storeContacts(existing) && stored;
    m_lock.release();
    return stored ? 0 : -1;
}

void copyDocumentsToSharedFolder(Dataset& documents, int kind, qint64 ownerId)
{
    const QString folder = documentFolder(kind, ownerId);
    const int fFile = documents.requireField(QStringLiteral("File"));
    const int fCopy = documents.requireField(QStringLiteral("CopyFile"));
    for (int row = 0; row < documents.rowCount(); ++row) {
        if (!documents.boolean(row, fCopy))
            continue;
        const QString source = documents.text(row, fFile);
        // Only the file name is kept, so two documents of the same name from different folders
        // share one target, and the second leads to the overwrite question.
        const QString target = folder + QFileInfo(source).fileName();
        bool ok = true;
        // The folder is created only when there is a file to copy, so owners without copied
        // documents get none. The checks from here on are independent, and one document can show
        // several messages.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            ui().error(QStringLiteral("Nelze vytvořit sdílený adresář ") + folder +
                       QStringLiteral(" pro zkopírování dokumentu."));
            ok = false;
        }
        if (!QFileInfo(source).isFile()) {
            ui().error(QStringLiteral("Odkaz na dokument ") + source +
                       QStringLiteral(" již není platný (soubor fyzicky neexistuje) - nelze ho "
                                      "proto zkopírovat do sdílené složky."));
            ok = false;
        }
        // Has to come before the overwrite step, which removes the target: if both were the same
        // file, the document itself would be deleted. The comparison ignores case because Windows
        // paths do.
        if (source.toUpper() == target.toUpper()) {
            ui().error(QStringLiteral("Zdrojový odkaz dokumentu je stejný jako cílový - nelze "
                                      "kopírovat soubor sám na sebe."));
            ok = false;
        }
        if (ok && QFileInfo::exists(target)) {
            if (!ui().confirm(QStringLiteral("Soubor ") + target +
                              QStringLiteral(" již existuje, opravdu ho chcete přepsat ?"))) {
                ok = false;
            } else {
                // QFile::copy() does not overwrite an existing file, so the old one is removed
                // first. Looking again catches a file that could not be removed, for instance
                // because it is open in a program.
                QFile::remove(target);
                if (QFileInfo::exists(target)) {
                    ui().error(QStringLiteral("Nelze přepsat soubor (dokument) ") + target +
                               QStringLiteral("."));
                    ok = false;
                }
            }
        }
        if (ok && (!QFile::copy(source, target) || !QFileInfo::exists(target))) {
            ui().error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") +
                       target + QStringLiteral(" došlo k chybě."));
            ok = false;
        }
        // A copied "D:/x/smlouva.pdf" is now stored as "%SDILENA_SLOZKA%smlouva.pdf", which stays
        // valid when the data folder moves. After a failure the row keeps its full path.
        if (ok)
            documents.setValue(
                row, fFile,
                QString(QLatin1String(kSharedLinkPrefix) + QFileInfo(target).fileName()));
        // Cleared after a failure too, so the next save does not try the same file again.
        documents.setValue(row, fCopy, false);
        ui().processEvents();
    }
}

bool storeDocumentLinks(Dataset& documents, int kind, qint64 ownerId, bool existing)
{
    // The table and its owner column depend on the kind, while the rest is the same for addresses
    // and offers. The UPDATE text ends at "WHERE ID = ", open for the key of the row.
    ChildRows how;
    how.table = kind == 2 ? QStringLiteral("DokumentyNab") : QStringLiteral("Dokumenty");
    how.ownerColumn = kind == 2 ? QStringLiteral("CisloNab") : QStringLiteral("CisloAdr");
    how.ownerId = ownerId;
    how.keyField = documents.requireField(Col::ID);
    how.insertSql = QStringLiteral("INSERT INTO ") + how.table +
                    QStringLiteral(" (Popis, Soubor, ") + how.ownerColumn +
                    QStringLiteral(") VALUES (:Popis, :Soubor, :") + how.ownerColumn + u')';
    how.updateSql = QStringLiteral("UPDATE ") + how.table +
                    QStringLiteral(" SET Popis = :Popis, Soubor = :Soubor WHERE ID = ");
    // The memory field File goes into the column Soubor. The owner is not among these values; it
    // travels in ownerColumn and ownerId. The captured reference is only used during the call
    // below.
    how.values = [&documents](int r) {
        return QVariantMap{{Col::Popis, documents.text(r, Col::Popis)},
                           {QStringLiteral("Soubor"), documents.text(r, QStringLiteral("File"))}};
    };
    return StoreChildRows(db().agenda, documents, how, existing);
}

bool AddressCard::storeContacts(bool existing)
{
    ChildRows how;
    how.table = QStringLiteral("Kontakty");
    how.ownerColumn = QStringLiteral("CisloAdr");
    how.ownerId = m_id;
    how.keyField = m_contacts.requireField(Col::LockID);
    // Each name in contactDataFields() must appear as a parameter here and in the UPDATE, since
    // how.values builds its map from that list.
    how.insertSql = QStringLiteral(
        "INSERT INTO Kontakty (TitulPred, TitulZa, Prijmeni, Jmeno, Ulice, PSC, Misto, Telefon, "
        "Mobil, Email, Poznamka, Funkce, Zobrazit, CisloAdr) VALUES (:TitulPred, :TitulZa, "
        ":Prijmeni, :Jmeno, :Ulice, :PSC, :Misto, :Telefon, :Mobil, :Email, :Poznamka, :Funkce, "
        ":Zobrazit, :CisloAdr)");
    how.updateSql = QStringLiteral(
        "UPDATE Kontakty SET TitulPred = :TitulPred, TitulZa = :TitulZa, Prijmeni = :Prijmeni, "
        "Jmeno = :Jmeno, Ulice = :Ulice, PSC = :PSC, Misto = :Misto, Telefon = :Telefon, Mobil = "
        ":Mobil, Email = :Email, Poznamka = :Poznamka, Funkce = :Funkce, Zobrazit = :Zobrazit "
        "WHERE ID = ");
    how.values = [this](int r) {
        QVariantMap p;
        for (const QString& f : contactDataFields()) {
            if (f == QLatin1String("Zobrazit"))
                p.insert(f, m_contacts.boolean(r, f));
            else
                p.insert(f, m_contacts.text(r, f));
        }
        return p;
    };
    return StoreChildRows(db().agenda, m_contacts, how, existing);
}

// `values` should hold all the contact data fields: a missing one is stored as empty text or
// false, not left as it was.
int AddressCard::storeContact(int row, const QVariantMap& values)
{
    if (row < 0) {
        row = m_contacts.appendRow();
        m_contacts.setValue(row, Col::LockID, qint64(-1));
    }
    // The storage row identifies the contact regardless of sorting. It is noted now because
    // rebuildView() can give the contact another view row, and it is turned back into a position
    // at the end.
    const qint64 storage = m_contacts.storageRow(row);
    for (const QString& f : contactDataFields()) {
        if (f == QLatin1String("Zobrazit"))
            m_contacts.setValue(row, f, values.value(f).toBool());
        else
            m_contacts.setValue(row, f, values.value(f).toString());
    }
    // At most one primary contact: this one.
    if (values.value(QStringLiteral("Zobrazit")).toBool()) {
        const int fZ = m_contacts.requireField(QStringLiteral("Zobrazit"));
        for (int r = 0; r < m_contacts.rowCount(); ++r)
            if (m_contacts.storageRow(r) != storage)
                m_contacts.setValue(r, fZ, false);
    }
    m_contacts.rebuildView(); // the surname may move the row
    const int pos = m_contacts.viewPosition(int(storage));
    m_contacts.setCurrentRow(pos);
    return pos;
}

// Takes the contact out of the memory table only; the stored row goes when the card is saved. An
// index out of range, such as -1 for no selection, does nothing.
void AddressCard::removeContact(int row)
{
    if (row >= 0 && row < m_contacts.rowCount())
        m_contacts.removeRow(row);
}

bool AddressCard::acceptDocumentLink(const QString& link, bool copy, int kind, qint64 ownerId)
{
    if (link.trimmed().isEmpty()) {
        ui().information(QStringLiteral("Není zadán odkaz na soubor."));
        return false;
    }
    // A shared link is resolved first, so the test below and the messages deal with the real path.
    const QString path = resolveLink(link.trimmed(), kind, ownerId);
    // A folder does not pass: isFile() is true for files only.
    if (QFileInfo(path).isFile())
        return true;
    if (copy) {
        ui().warning(QStringLiteral("Zadaný odkaz na soubor ") + path +
                     QStringLiteral(" není platný (soubor fyzicky neexistuje), není možné ho "
                                    "proto zkopírovat."));
        return false;
    }
    return ui().confirm(QStringLiteral("Zadaný odkaz na soubor ") + path +
                        QStringLiteral(" není platný (soubor fyzicky neexistuje), opravdu chcete "
                                       "uložit záznam ?"));
}

int storeDocumentLink(Dataset& documents, int row, const QString& popis, const QString& link,
                      bool copy)
{
    if (row < 0) {
        row = documents.appendRow();
        documents.setValue(row, Col::ID, qint64(-1));
    }
    // Kept for the same reason as in storeContact(): a changed description can move the row in the
    // sorted view.
    const int storage = documents.storageRow(row);
    // Cut to the field sizes in documentTableFields(): 50 characters for the description, 255 for
    // the link.
    documents.setValue(row, Col::Popis, popis.left(50));
    documents.setValue(row, QStringLiteral("File"), link.left(255));
    documents.setValue(row, QStringLiteral("CopyFile"), copy);
    documents.rebuildView();
    const int pos = documents.viewPosition(storage);
    documents.setCurrentRow(pos);
    return pos;
}

int AddressCard::storeDocument(int row, const QString& popis, const QString& link, bool copy)
{
    return storeDocumentLink(m_documents, row, popis, link, copy);
}

void AddressCard::removeDocument(int row)
{
    if (row >= 0 && row < m_documents.rowCount())
        m_documents.removeRow(row);
}

QString AddressCard::resolvedDocument(int row) const
{
    // Also works for an unsaved copy, whose m_id is -1: its shared links became full paths on
    // loading, and resolveLink() returns those without using the ID.
    return resolveLink(m_documents.text(row, QStringLiteral("File")), 1, m_id);
}
