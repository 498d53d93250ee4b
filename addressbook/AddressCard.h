#pragma once

#include "store/CardMode.h"
#include "store/Dataset.h"
#include "store/RecordLock.h"

#include <QMap>
#include <QString>

// The address card's data while it is open: the address fields, its contact
// persons and its document links in memory tables, written to the firm database
// in one pass when the card is saved. The windows (addressbook/ui) only edit this
// model; every rule lives here so that it can be run without windows.
class AddressCard {
public:
    using Mode = CardMode;

    // An address field of the card: the column of Adresar and the longest input.
    struct AddressField {
        const char* column;
        int length; // 0 = memo
    };
    static const QList<AddressField>& addressFields();
    // The thirteen data fields of a contact, in the order of the contact table.
    static const QStringList& contactDataFields();
    static QList<FieldDef> contactTableFields();  // mtTmpKontakty
    static QList<FieldDef> documentTableFields(); // mtTmpDokumenty

    AddressCard();

    // Loads the address `id` (ignored for New) into the card: 0 when the card may be
    // shown, -1 after the message when the row is gone or its lock cannot be made.
    // Edit and View take the record lock, or open read-only when another
    // workstation holds it.
    int open(Mode mode, qint64 id = -1);
    // OK: false after the message when the name is empty, and false when the IČO
    // fails its check digit or the DIČ its form and the user answers No to the
    // question (the user may know better), or when another address already has
    // the IČO and the user answers No to the question that names it. `field` gets
    // the column to correct.
    bool validate(QString* field = nullptr) const;
    // An IČO with its modulo-11 check digit right: eight digits (fewer are padded
    // with leading zeros).
    static bool isValidIco(const QString& ico);
    // A Czech DIČ: "CZ" followed by 8 to 10 digits.
    static bool isValidDic(const QString& dic);
    // Writes the address, copies the marked documents into the shared folder and
    // brings Kontakty and Dokumenty in line with the memory tables. 0, or -1 when
    // the address itself could not be written (nothing else is written then) or
    // when the documents or the contacts failed (the other step still runs).
    int save();
    // Closes without writing: releases the lock.
    void cancel() { m_lock.release(); }

    Mode mode() const { return m_mode; }
    bool isNew() const { return m_id < 1; }
    qint64 id() const { return m_id; }
    bool canSave() const { return m_canSave; }
    bool holdsLock() const { return m_lock.isTaken(); }

    QString value(const QString& column) const { return m_values.value(column); }
    void setValue(const QString& column, const QString& text);

    // ---- contacts (mtTmpKontakty)
    Dataset& contacts() { return m_contacts; }
    // A new contact starts as the primary one when the address has none yet.
    bool newContactStartsPrimary() const { return m_contacts.rowCount() == 0; }
    // Stores a contact from the dialog: `row` -1 appends one (LockID -1). A primary
    // contact clears the mark on every other row. Returns the view row.
    int storeContact(int row, const QVariantMap& values);
    void removeContact(int row);

    // ---- document links (mtTmpDokumenty)
    Dataset& documents() { return m_documents; }
    // The link dialog's OK: false when the link may not be stored (messages shown;
    // a missing file is refused with copying and asked about without).
    static bool acceptDocumentLink(const QString& link, bool copy, int kind, qint64 ownerId);
    // Stores a link: `row` -1 appends one (ID -1). Returns the view row.
    int storeDocument(int row, const QString& popis, const QString& link, bool copy);
    void removeDocument(int row);
    // The full path a document row points to.
    QString resolvedDocument(int row) const;

private:
    void loadContacts(bool asCopy);
    bool storeContacts(bool existing);

    Mode m_mode = Mode::New;
    qint64 m_id = -1;
    bool m_canSave = true;
    QMap<QString, QString> m_values;
    Dataset m_contacts;
    Dataset m_documents;
    RecordLock m_lock;
};

// The shared document folder (with a trailing "/") of an address (kind 1) or an
// offer (kind 2): data folder + "Dokumenty/" + firm + "/" [+ "Nabidky/"] + id + "/".
QString documentFolder(int kind, qint64 ownerId);
// A link "%SDILENA_SLOZKA%" + name (prefix without regard to case) stands for
// that name in the owner's shared folder; anything else is a full path already.
QString resolveLink(const QString& link, int kind, qint64 ownerId);
bool isSharedLink(const QString& link);
extern const char* const kSharedLinkPrefix; // "%SDILENA_SLOZKA%"

// The document links of an address (kind 1: Dokumenty by CisloAdr) or an offer
// (kind 2: DokumentyNab by CisloNab) in a table with documentTableFields(); the
// address card and the offer card handle them alike.
// Appends the stored links of `sourceId`; as a copy, every row is new (ID -1) and
// a link into the source's shared folder becomes its full path marked for copying.
void loadDocumentLinks(Dataset& documents, int kind, qint64 sourceId, bool asCopy);
// Copies the files marked CopyFile into the owner's shared folder; a file that
// cannot be copied stays a plain link (the messages are shown).
void copyDocumentsToSharedFolder(Dataset& documents, int kind, qint64 ownerId);
// Brings the stored links in line with the table: deletes vanished rows (existing
// owner), inserts new ones and updates the rest. The first failure shows the
// save failure message and ends the step; false then.
[[nodiscard]] bool storeDocumentLinks(Dataset& documents, int kind, qint64 ownerId, bool existing);
// Stores a link from the link dialog: `row` -1 appends one (ID -1). Returns the
// view row.
int storeDocumentLink(Dataset& documents, int row, const QString& popis, const QString& link,
                      bool copy);
