/*
 * Mails an offer with its rendered pages as attachments and then records that it was sent.
 * SendOfferByEmail drives the sequence: it writes the pages into a fresh numbered folder, asks for
 * the recipient, gathers the files, fills in and shows the text if the client composes messages,
 * hands the message over and updates the offer's state. A step that fails or is cancelled before
 * the handover ends the run with -1. PageFolder removes the temporary files on each way out, so
 * its lifetime must cover the client's work. The dataset has to stay on the offer's row, because
 * it is read again after sending.
 */
#include "printing/OfferMail.h"

#include "addressbook/AddressCard.h"
#include "offers/OfferVersions.h"
#include "printing/OfferPrintData.h"
#include "printing/PrintJob.h"
#include "printing/ReportEngine.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <optional>

namespace {

constexpr int kPageDpi = 150; // an A4 page is 1240 x 1754 pixels: sharp, and a few 100 kB

// The temporary page folder of one sending, removed with its files however the
// sending ends.
class PageFolder {
public:
    explicit PageFolder(QString path) : m_path(std::move(path)) {}
    ~PageFolder()
    {
        // An empty path must stop here: QDir takes it as the current directory, which would then
        // be deleted with its contents.
        if (m_path.isEmpty())
            return;
        QDir dir(m_path);
        // Read-only files go too.
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            QFile::setPermissions(f.filePath(), QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(f.filePath());
        }
        dir.removeRecursively();
    }
    // A copy would delete the folder in its own destructor while the other object still needs the
    // files.
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Writes the pages into `folder`; their paths in page order, or nullopt after the
// message.
std::optional<QStringList> writePages(const ReportEngine& engine, const QString& folder,
                                      MailPages kind)
{
    QStringList files;
    if (kind == MailPages::Pdf) {
        const QString file = folder + QStringLiteral("nabidka.pdf");
        QString error;
        if (!engine.writePdf(file, &error)) {
            ui().error(error);
            return std::nullopt;
        }
        return QStringList{file};
    }
    // With no pages the loop is skipped and the result is an empty list, not nullopt, so the
    // caller does not treat it as a failure.
    const int count = engine.pageCount();
    for (int page = 0; page < count; ++page) {
        // The engine counts pages from 0 and the names from 1: of three pages, index 0 becomes
        // "nabidka_str1.jpg". The name is appended directly, so the folder must end with a slash.
        const QString file = folder + pagePictureName(page + 1, count);
        QImageWriter writer(file, "jpeg");
        writer.setQuality(100);
        if (!writer.write(engine.pageImage(page, kPageDpi))) {
            ui().error(QStringLiteral("Chyba : nelze uložit obrázek stránky ") + file);
            return std::nullopt;
        }
        files << file;
        // Rendering runs in this thread, so pending events are handled between pages.
        ui().processEvents();
    }
    return files;
}

QString offerAddressEmail(const Dataset& offers)
{
    const qint64 address = offers.integer(QStringLiteral("AdrCislo"));
    // Zero means the offer has no address book entry. The recipient dialog then starts with an
    // empty address, as it does when the entry has no e-mail.
    if (address == 0)
        return QString();
    return db()
        .agenda
        .scalar(QStringLiteral("SELECT Email FROM Adresar WHERE ID = ") + QString::number(address))
        .toString()
        .trimmed();
}

// The files of the offer's document links; a link into the offer's shared folder
// ("%SDILENA_SLOZKA%" in any case) is looked up there.
QStringList offerDocuments(qint64 offerId)
{
    const Dataset rows =
        db().agenda.query(QStringLiteral("SELECT Soubor FROM DokumentyNab WHERE CisloNab = ") +
                          QString::number(offerId) + QStringLiteral(" ORDER BY ID"));
    QStringList files;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QString link = rows.text(row, 0).trimmed();
        if (link.isEmpty())
            continue;
        if (isSharedLink(link)) {
            // The prefix is 16 characters long. For "%SDILENA_SLOZKA%\plany\a.pdf" the rest is
            // "\plany\a.pdf", which becomes "/plany/a.pdf" and then "plany/a.pdf" before it is
            // resolved under the constant's own spelling of the prefix.
            QString rest = link.mid(16, 255);
            rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
            while (rest.startsWith(QLatin1Char('/')))
                rest.remove(0, 1);
            link = resolveLink(QLatin1String(kSharedLinkPrefix) + rest, 2, offerId);
        }
        // Whether the file exists is not checked here; SendOfferByEmail does that for pages and
        // documents alike and asks the user about each missing one.
        files << resolvePathCase(link);
    }
    return files;
}

} // namespace

bool checkMailRecipient(const QString& address)
{
    // Trimmed for the check just as SendOfferByEmail trims it for the message, so blanks around a
    // valid address do no harm.
    if (isValidMailAddress(address.trimmed()))
        return true;
    ui().warning(QStringLiteral("Zadejte platnou e-mailovou adresu."));
    return false;
}

// Finds a name but does not create the folder. With "1/" and "2/" present it gives "3/" under
// tempFolder, which must itself end with a slash. Empty when 1 to 999999 are taken.
QString freePageFolder(const QString& tempFolder)
{
    for (int n = 1; n < 1000000; ++n) {
        const QString folder = tempFolder + QString::number(n) + QLatin1Char('/');
        if (!QFileInfo::exists(folder))
            return folder;
    }
    return QString();
}

QString pagePictureName(int page, int pageCount)
{
    if (pageCount == 1)
        return QStringLiteral("nabidka.jpg");
    return QStringLiteral("nabidka_str") + QString::number(page) + QStringLiteral(".jpg");
}

// Returns 0 once the message was sent or the mail client was started, even if the user then
// answers that it did not go out. Returns -1 when there is no current offer or nothing left the
// program.
int SendOfferByEmail(const ReportEngine& engine, Dataset& offers, MailDialogs& dialogs,
                     MailClient& client, MailPages pages, SentMark mark)
{
    if (!offers.isOpen() || offers.eof())
        return -1;
    const qint64 offerId = offers.integer(Col::ID);
    const QString offerNumber = offers.text(QStringLiteral("Doklad")).trimmed();
    // The subject names the version when the offer has several ("NB00011 / verze 2").
    const QString subjectNumber =
        EarlierVersionPrint::row()
            ? printedOfferNumber()
            : offerNumberText(offerNumber, offerVersionOf(offers, offers.currentRow()),
                              hasSeveralVersions(offers, offers.currentRow()));

    QString folder = freePageFolder(app().tempFolder);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        // No free number was found, so the message names the first one past the search range.
        if (folder.isEmpty())
            folder = app().tempFolder + QStringLiteral("1000000/");
        ui().error(QStringLiteral("Chyba : nelze vytvořit dočasný adresář ") + folder);
        return -1;
    }
    // Declared only after the folder was made, and at function level: the files must outlast the
    // dialogs, the sending and the closing question.
    const PageFolder pageFolder(folder);
    std::optional<QStringList> pageFiles;
    {
        // The block ends the working notice before the recipient dialog opens.
        const WorkingScope working(QStringLiteral("Příprava stránek nabídky\r[prosím čekejte]"));
        pageFiles = writePages(engine, folder, pages);
    }
    if (!pageFiles)
        return -1;

    MailRecipient recipient;
    recipient.address = offerAddressEmail(offers);
    QStringList pageNames;
    for (const QString& f : *pageFiles)
        pageNames << QFileInfo(f).fileName();
    // The dialog checks the address; a script that returns a bad one is asked again.
    do {
        // The same recipient object goes into each round, so the address book value is not looked
        // up again after a rejected entry.
        if (!dialogs.askRecipient(recipient, pageNames, pages))
            return -1;
    } while (!checkMailRecipient(recipient.address));

    MailMessage message;
    message.to = recipient.address.trimmed();
    // Another workstation may have deleted the offer while the dialog was open.
    if (!db().agenda
             .scalar(QStringLiteral("SELECT ID FROM Nabidky WHERE ID = ") +
                     QString::number(offerId))
             .isValid()) {
        ui().warning(QStringLiteral("Nabídka ") + offerNumber +
                     QStringLiteral(" již neexistuje, e-mail nebude odeslán."));
        return -1;
    }
    QStringList files = *pageFiles;
    if (recipient.withDocuments)
        files << offerDocuments(offerId);
    for (const QString& file : std::as_const(files)) {
        // A directory fails this test too and is treated as missing. Agreeing leaves out just this
        // file; refusing gives up the whole message.
        if (QFileInfo(file).isFile()) {
            message.attachments << attachmentFor(file);
            continue;
        }
        if (!ui().confirm(QStringLiteral("Soubor ") + file +
                          QStringLiteral(" neexistuje a nebude tedy připojen k e-mailu. Chcete "
                                         "pokračovat ?")))
            return -1;
    }

    // Subject and body stay empty for a client that does not compose. The subject gets the number
    // with its version, the body the plain offer number.
    if (client.composesMessage()) {
        const MailSettings& s = mailSettings();
        message.subject =
            MailSettings::fillTemplate(s.subjectTemplate, subjectNumber, firmSettings().name);
        message.body = MailSettings::fillTemplate(s.bodyTemplate, offerNumber, firmSettings().name);
        if (!dialogs.compose(message))
            return -1;
    }

    MailOutcome outcome;
    {
        const WorkingScope working(
            client.composesMessage()
                ? QStringLiteral("Odesílání e-mailu\r[prosím čekejte]")
                : QStringLiteral(
                      "Generování e-mailu, spouštění výchozího poštovního klienta\r[prosím "
                      "čekejte]"));
        outcome = client.send(message);
    }
    if (outcome == MailOutcome::Failed || outcome == MailOutcome::Cancelled)
        return -1;
    // Only states 0 and 2 may change to sent; an offer in another state keeps it.
    const qint64 state = offers.integer(QStringLiteral("IDStav"));
    // An earlier version mailed again leaves the offer's state alone.
    const bool markable = (state == 0 || state == 2) && !EarlierVersionPrint::row();
    // The system client's window stays open with the files attached: the pages are
    // removed only after the user answered.
    if (outcome == MailOutcome::Started) {
        // Even with nothing to mark, this message has to hold the function open: returning at once
        // would delete the pages while the mail client may still need them.
        if (!markable) {
            ui().information(QStringLiteral("Dokončete odeslání e-mailu v poštovním klientu a "
                                            "potom klepněte na OK."));
            return 0;
        }
        if (!ui().confirm(QStringLiteral("Byla nabídka odeslána?")))
            return 0;
    }
    if (!markable)
        return 0;
    // The direct update repeats the state condition in SQL, because the dataset's value may be
    // older than the row. If another workstation has meanwhile moved the offer to a state other
    // than 0 or 2, the row is left as it is.
    if (mark == SentMark::Ask)
        MarkOfferSent(offers);
    else
        db().agenda.execute(
            QStringLiteral("UPDATE Nabidky SET IDStav = 1 WHERE IDStav IN (0, 2) AND ID = ") +
            QString::number(offerId));
    return 0;
}
