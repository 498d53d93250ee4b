/*
 * Asks the ARES registry about firms over libcurl and turns its JSON answers into address card
 * fields that can be compared with a card. A lookup by IČO and a search by name both go through
 * askForObject, which lets ask run the transfer, sorts the answer by status and has answerObject
 * parse the body; registryFirmFromJson then builds the firms. A failure is reported where it is
 * found and travels up as nullopt, so callers add no second message. The address comes from the
 * firm's setting through RegistryOptions, and a running transfer watches app().cancelRequested,
 * the flag that stops it.
 */
#include "addressbook/Registry.h"

#include "addressbook/AddressCard.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

// A const pointer at namespace scope would be private to this source; the extern declaration in
// the header, included above, makes it visible to the default of RegistryOptions::baseUrl.
const char* const kDefaultRegistryBase = "https://ares.gov.cz/ekonomicke-subjekty-v-be/rest";

namespace {

const QString kNotLoaded = QStringLiteral("\r\rÚdaje nebyly načteny.");
const QString kWhereToSet = QStringLiteral(
    "v nastavení programu (Ostatní - Nastavení programu - Údaje o firmě - Registr ARES)");

// A registry text as one line of a card field: control characters (line
// breaks, tabs) become blanks, runs of blanks one blank.
QString cleanText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // simplified() handles white space only, so other control characters must become blanks first
    // or they would stay in the field.
    for (const QChar c : text)
        out += c.category() == QChar::Other_Control ? QChar(QLatin1Char(' ')) : c;
    return out.simplified();
}

// Numbers are accepted beside texts, so a house number sent as 12 or as "12" gives the same "12";
// a fraction would be cut off. A missing key, null, a boolean or a nested value gives an empty
// text.
QString textOf(const QJsonObject& object, const char* key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isString())
        return cleanText(v.toString());
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return QString();
}

// Three significant digits with a decimal comma: 2097152 bytes give "2", 1572864 bytes give "1,5".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'g', 3)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// These deleters let unique_ptr free the libcurl handles and the header list on every return of
// ask. unique_ptr does not call them for a null pointer, so a failed init needs no special case.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Shared by ask and onData through CURLOPT_WRITEDATA, so it must stay in place until the transfer
// has ended. `tooLarge` lets ask tell a refused size from other write errors.
struct Download {
    QByteArray body;
    qint64 limit = 0;
    bool tooLarge = false;
};

// The size is tested before appending, so `body` never grows past `limit`; exactly `limit` bytes
// still pass. With a limit of 2097152, a body of 2090000 and a block of 16384, the sum 2106384 is
// too much and the block is dropped. Returning fewer bytes than were delivered is how a write
// callback tells libcurl to stop.
size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* d = static_cast<Download*>(user);
    const size_t bytes = size * count;
    if (d->body.size() + qint64(bytes) > d->limit) {
        d->tooLarge = true;
        return 0; // ends the transfer (CURLE_WRITE_ERROR)
    }
    d->body.append(data, qsizetype(bytes));
    return bytes;
}

bool isLoopback(const QString& host)
{
    static const QRegularExpression ipv4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("::1") || ipv4.match(host).hasMatch();
}

// An answer of the registry's server (any status); nullopt after the message, or
// after "Zrušit" without one.
struct HttpAnswer {
    // Stays 0 when the transfer ended before a response status arrived.
    long status = 0;
    QByteArray body;
};

// Runs one request from start to end while the user interface stays alive. A null `postBody` makes
// it a GET, any other a POST. An answer with an error status, such as 404 or 500, is still
// returned as an answer; only a bad address, a failed transfer or a cancel gives nullopt.
std::optional<HttpAnswer> ask(const QString& path, const QByteArray& postBody,
                              const RegistryOptions& options)
{
    QString base = options.baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it. An address
    // typed without a scheme, such as "localhost:8080/rest", is read as having the scheme
    // "localhost" and is refused by the test below.
    const QUrl url(base + path, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        ui().error(QStringLiteral("Adresa registru ARES \"") + base +
                   QStringLiteral("\" není platná: musí začínat https:// (nebo http://). "
                                  "Opravte ji ") +
                   kWhereToSet + QLatin1Char('.') + kNotLoaded);
        return std::nullopt;
    }

    // A local static runs the global initialisation once, at the first request that gets this far,
    // and keeps its result: after a failure every later call ends in the message below.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, CurlDeleter> curl(initialised ? curl_easy_init() : nullptr);
    std::unique_ptr<CURLM, MultiDeleter> multi(initialised ? curl_multi_init() : nullptr);
    if (!curl || !multi) {
        ui().error(QStringLiteral("Registr ARES nelze použít: knihovnu pro spojení se "
                                  "nepodařilo spustit.") +
                   kNotLoaded);
        return std::nullopt;
    }
    CURL* c = curl.get();
    const QByteArray urlText = url.toEncoded();
    const QByteArray caFile = QFile::encodeName(options.caFile);
    Download download;
    download.limit = options.maxAnswerBytes;
    curl_easy_setopt(c, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would be a hazard in a program with
    // more threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    // Connecting gets at most 5 seconds of the whole time: with 8000 ms it is 5000, with 3000 ms
    // it is 3000.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMin(options.timeoutMs, 5000)));
    // A redirect is not followed; its 3xx status comes back as the answer and ends in
    // reportStatus.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // This can stop a transfer by the size the server announces. onData is still needed for
    // answers that announce none or grow when unpacked.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""); // what libcurl can unpack; counted unpacked
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tarvel");
    // The proxy comes from the environment (https_proxy, http_proxy, no_proxy),
    // as libcurl reads it; a registry on this computer is asked directly.
    if (isLoopback(url.host()))
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_slist* headerList = curl_slist_append(nullptr, "Accept: application/json");
    // isNull, not isEmpty, makes the choice: an empty but non-null body would still be posted.
    if (!postBody.isNull()) {
        headerList = curl_slist_append(headerList, "Content-Type: application/json");
        // libcurl keeps only the pointer and does not copy the body, so `postBody` must outlive
        // the transfer. Setting this option also switches the request to POST.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, postBody.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(postBody.size()));
    }
    // The list is not copied either, so its owner has to live until the transfer is over.
    std::unique_ptr<curl_slist, SlistDeleter> headers(headerList);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    // The multi interface lets the working window run between short waits, so
    // "Zrušit" answers at once.
    std::optional<WorkingScope> working;
    working.emplace(QStringLiteral("Načítám údaje z registru ARES\rprosím čekejte..."), true);
    // Cleared before the start so that an earlier "Zrušit" does not end this request, and again
    // after the loop so that this one does not reach the next.
    app().cancelRequested = false;
    curl_multi_add_handle(multi.get(), c);
    int running = 1;
    bool cancelled = false;
    // Each round moves the transfer on, lets the window handle its events and then waits at most
    // 50 ms, or less when the socket becomes active. A press of "Zrušit" is therefore noticed
    // within about one such wait.
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (running == 0)
            break;
        ui().processEvents();
        if (app().cancelRequested) {
            cancelled = true;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }
    // The value that remains when no finished message arrives, for instance after
    // curl_multi_perform failed; it leads to the general message at the end.
    CURLcode rc = CURLE_RECV_ERROR;
    int left = 0;
    // With the multi interface the result of a transfer comes only through these messages. They
    // must be read before the handle is removed, because removal discards them.
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c)
            rc = msg->data.result;
    }
    curl_multi_remove_handle(multi.get(), c);
    app().cancelRequested = false;
    working.reset(); // before any message
    // Tested before `rc`, since a cancelled transfer has no result and would otherwise be reported
    // as a broken connection.
    if (cancelled)
        return std::nullopt;

    HttpAnswer answer;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    // CURLE_OK speaks of the transfer alone. CURLOPT_FAILONERROR is not set, so an HTTP error also
    // lands here with its status and body.
    if (rc == CURLE_OK) {
        answer.body = std::move(download.body);
        return answer;
    }
    // port() is -1 when the address names none, and then the message shows the host alone.
    const QString where =
        url.host() +
        (url.port() > 0 ? QStringLiteral(":") + QString::number(url.port()) : QString());
    switch (rc) {
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        // A write error without `tooLarge` has nothing to do with the size, so it leaves the
        // switch for the general message.
        if (download.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            ui().error(QStringLiteral("Odpověď registru ARES je příliš velká (více než ") +
                       megabytes(options.maxAnswerBytes) +
                       QStringLiteral(" MB), taková odpověď není údaj o firmě.") + kNotLoaded);
            return std::nullopt;
        }
        break;
    // The time is rounded up to whole seconds so that a short limit is not shown as 0: 8000 ms
    // gives 8, 1500 ms gives 2, 500 ms gives 1.
    case CURLE_OPERATION_TIMEDOUT:
        ui().error(QStringLiteral("Registr ARES (") + where + QStringLiteral(") neodpověděl do ") +
                   QString::number((options.timeoutMs + 999) / 1000) +
                   QStringLiteral(" s. Zkuste to prosím později.") + kNotLoaded);
        return std::nullopt;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        ui().error(
            QStringLiteral("Nepodařilo se spojit s registrem ARES (") + where +
            QStringLiteral("). Zkontrolujte připojení k internetu, případně proxy server "
                           "(proměnné prostředí https_proxy a no_proxy) a adresu registru ") +
            kWhereToSet + QLatin1Char('.') + kNotLoaded);
        return std::nullopt;
    // Every failure of the secure connection or its certificate shares one message; libcurl's own
    // text in the brackets tells them apart.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        ui().error(QStringLiteral("Zabezpečené spojení s registrem ARES (") + where +
                   QStringLiteral(") se nepodařilo navázat nebo ověřit jeho certifikát (") +
                   QString::fromUtf8(curl_easy_strerror(rc)) +
                   QStringLiteral("). Spojení mohlo být podvrženo, proto nebylo použito.") +
                   kNotLoaded);
        return std::nullopt;
    default:
        break;
    }
    ui().error(QStringLiteral("Spojení s registrem ARES (") + where +
               QStringLiteral(") bylo přerušeno (") + QString::fromUtf8(curl_easy_strerror(rc)) +
               QStringLiteral(").") + kNotLoaded);
    return std::nullopt;
}

// The registry's own explanation in an error answer ({"kod": ..., "popis": ...}).
QString registryExplanation(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A body that is not a JSON object, such as a gateway's HTML page, adds nothing, so the
    // caller's message stands without an explanation.
    if (!doc.isObject())
        return QString();
    const QString popis = textOf(doc.object(), "popis").left(200);
    return popis.isEmpty() ? QString() : QStringLiteral("\r\rOdpověď registru: ") + popis;
}

// Valid JSON cannot begin with "<", so the first character after white space is enough. Only the
// first 512 bytes are copied for the test.
bool looksLikeWebPage(const QByteArray& body)
{
    const QByteArray start = body.left(512).trimmed().toLower();
    return start.startsWith('<');
}

// The JSON object of a successful answer; nullopt after the message.
std::optional<QJsonObject> answerObject(const HttpAnswer& answer)
{
    // Tested before parsing: a web page would fail there too, but with the vaguer message about an
    // answer the program does not understand.
    if (looksLikeWebPage(answer.body)) {
        ui().error(QStringLiteral("Místo údajů z registru ARES přišla webová stránka (chybová "
                                  "stránka registru nebo přihlášení do sítě).") +
                   kNotLoaded);
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
    // An array or an empty body is refused as well, because callers read named members from the
    // result.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        ui().error(QStringLiteral("Registr ARES poslal odpověď, které program nerozumí.") +
                   kNotLoaded);
        return std::nullopt;
    }
    return doc.object();
}

// A status other than 200: its message.
void reportStatus(const HttpAnswer& answer)
{
    // Statuses from 500 up are the server's trouble and advise trying later. Everything else that
    // gets here, such as 400 or a redirect, is shown as a refused question.
    if (answer.status >= 500)
        ui().error(QStringLiteral("Registr ARES je nyní mimo provoz (chyba serveru ") +
                   QString::number(answer.status) + QStringLiteral("). Zkuste to prosím později.") +
                   registryExplanation(answer.body) + kNotLoaded);
    else
        ui().error(QStringLiteral("Registr ARES dotaz nepřijal (odpověď ") +
                   QString::number(answer.status) + QStringLiteral(").") +
                   registryExplanation(answer.body) + kNotLoaded);
}

// The registry's JSON object at `path` (a GET, or a POST of `body`): a 404 is the
// information `notFound`, any other failure its error message; nullopt after either.
std::optional<QJsonObject> askForObject(const QString& path, const QByteArray& body,
                                        const RegistryOptions& options, const QString& notFound)
{
    const std::optional<HttpAnswer> answer = ask(path, body, options);
    if (!answer)
        return std::nullopt;
    // Must come before the test for 200, or a firm that is simply not registered would be shown as
    // an error.
    if (answer->status == 404) {
        ui().information(notFound);
        return std::nullopt;
    }
    if (answer->status != 200) {
        reportStatus(*answer);
        return std::nullopt;
    }
    return answerObject(*answer);
}

} // namespace

// ---- the setting

QString readRegistryBase(Connection& firm)
{
    // Should the setting have several rows, the one with the lowest ID is used; writeRegistryBase
    // picks its row by the same order, so both work with the same one.
    const Dataset rows = firm.query(
        QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = :IDHodnoty ORDER BY ID"),
        {{QStringLiteral("IDHodnoty"), kRegistryBaseSetting}});
    return rows.isEmpty() ? QString() : rows.text(0, Col::Hodnota).trimmed();
}

// Looks for an existing row first and updates it by ID, or inserts one when there is none. An
// empty `base` is stored as it is, and registryOptions later reads it as the default address.
bool writeRegistryBase(Connection& firm, const QString& base)
{
    const QVariantMap params{{QStringLiteral("IDHodnoty"), kRegistryBaseSetting},
                             {Col::Hodnota, base.trimmed()},
                             {Col::Popis, QStringLiteral("ARES: adresa rozhraní")}};
    try {
        const QVariant id = firm.scalar(
            QStringLiteral("SELECT ID FROM Nastaveni WHERE IDHodnoty = :IDHodnoty ORDER BY ID"),
            {{QStringLiteral("IDHodnoty"), kRegistryBaseSetting}});
        const int changed =
            id.isValid()
                ? firm.execute(QStringLiteral("UPDATE Nastaveni SET Hodnota = :Hodnota, Popis = "
                                              ":Popis, IDHodnoty = :IDHodnoty WHERE ID = ") +
                                   QString::number(id.toLongLong()),
                               params)
                : firm.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) "
                                              "VALUES (:IDHodnoty, :Hodnota, :Popis)"),
                               params);
        // No changed row, as when the found row was deleted before the UPDATE, falls through to
        // the same message as a DbError.
        if (changed > 0)
            return true;
    } catch (const DbError&) {
    }
    ui().error(saveFailedMessage(QStringLiteral("Nastaveni")));
    return false;
}

// Sets the address alone; the timeout, size limit and certificate file keep their defaults.
// Slashes at the end are left for ask to remove.
RegistryOptions registryOptions(const QString& base)
{
    RegistryOptions options;
    if (!base.trimmed().isEmpty())
        options.baseUrl = base.trimmed();
    return options;
}

// With no firm open there is no setting to read, and the empty text leads to the default address.
RegistryOptions firmRegistryOptions()
{
    return registryOptions(db().agenda.isOpen() ? readRegistryBase(db().agenda) : QString());
}

// ---- the answer's fields

QString composeRegistryStreet(const QJsonObject& sidlo)
{
    const QString street = textOf(sidlo, "nazevUlice");
    const QString house = textOf(sidlo, "cisloDomovni");
    const QString orientation =
        textOf(sidlo, "cisloOrientacni") + textOf(sidlo, "cisloOrientacniPismeno");
    // House 7 with orientation number 3 gives "7/3"; if one of them is missing, the other stands
    // alone without a slash.
    QString number = house;
    if (!orientation.isEmpty())
        number = house.isEmpty() ? orientation : house + QLatin1Char('/') + orientation;
    QString place = street;
    if (place.isEmpty()) {
        // A town without streets: the part of the town and the house number.
        place = textOf(sidlo, "nazevCastiObce");
        if (place.isEmpty())
            place = textOf(sidlo, "nazevObce");
        // Without a street the orientation number is dropped when there is a house number: house
        // 15 with orientation 2 was "15/2" and becomes "15". With no house number, the orientation
        // number stays.
        number = house.isEmpty() ? number : house;
    }
    if (place.isEmpty() && number.isEmpty())
        return textOf(sidlo, "textovaAdresa"); // a seat abroad comes as a text only
    // Trimming removes the joining blank when either the place or the number is empty.
    return QString(place + QLatin1Char(' ') + number).trimmed();
}

// A number and a text go through the same pattern, so 11000, "11000" and "110 00" all give "110
// 00". A text that does not match, such as "1234" or a foreign code, is returned after cleanText
// only.
QString formatRegistryPsc(const QJsonValue& psc)
{
    QString text;
    if (psc.isDouble())
        text = QString::number(qint64(psc.toDouble()));
    else if (psc.isString())
        text = cleanText(psc.toString());
    static const QRegularExpression five(QStringLiteral("^(\\d{3}) ?(\\d{2})$"));
    const QRegularExpressionMatch m = five.match(text);
    return m.hasMatch() ? m.captured(1) + QLatin1Char(' ') + m.captured(2) : text;
}

// IČO and name are required, since a firm could be neither identified nor shown without them. The
// other fields may stay empty; a missing "sidlo" becomes an empty object and so gives empty
// address fields, not a refusal.
std::optional<RegistryFirm> registryFirmFromJson(const QJsonObject& subject)
{
    RegistryFirm firm;
    firm.ico = textOf(subject, "ico");
    firm.nazev = textOf(subject, "obchodniJmeno");
    if (firm.ico.isEmpty() || firm.nazev.isEmpty())
        return std::nullopt;
    firm.dic = textOf(subject, "dic");
    const QJsonObject sidlo = subject.value(QLatin1String("sidlo")).toObject();
    firm.ulice = composeRegistryStreet(sidlo);
    firm.psc = formatRegistryPsc(sidlo.value(QLatin1String("psc")));
    firm.misto = textOf(sidlo, "nazevObce");
    // A city of numbered districts is written with the district ("Praha 1").
    const QString district = textOf(sidlo, "nazevMestskehoObvodu");
    static const QRegularExpression numbered(QStringLiteral("^(.+) \\d+$"));
    // The district replaces the town only when it is the town's own name plus a number: "Praha 10"
    // splits into "Praha" and 10 and is taken for the town "Praha". "Brno-střed" has no number, so
    // "Brno" stays.
    const QRegularExpressionMatch m = numbered.match(district);
    if (m.hasMatch() && m.captured(1) == firm.misto)
        firm.misto = district;
    firm.stat = textOf(sidlo, "nazevStatu");
    return firm;
}

// The digits are checked before the check sum so that each mistake gets its own message, and both
// happen before any request is sent. Padding comes last: six typed digits get two zeros in front,
// the form LookupRegistryFirm puts in the path and compares with the answer.
std::optional<QString> registryIco(const QString& typed)
{
    const QString text = typed.trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d{1,8}$"));
    if (!digits.match(text).hasMatch()) {
        ui().information(QStringLiteral("IČO \"") + text +
                         QStringLiteral("\" nelze v registru ARES vyhledat: IČO má nejvýše 8 "
                                        "číslic."));
        return std::nullopt;
    }
    if (!AddressCard::isValidIco(text)) {
        ui().information(QStringLiteral("IČO ") + text +
                         QStringLiteral(" nemá platný kontrolní součet, v registru ARES ho nelze "
                                        "vyhledat. Zkontrolujte ho prosím."));
        return std::nullopt;
    }
    return text.rightJustified(8, QLatin1Char('0'));
}

// ---- asking the registry

std::optional<RegistryFirm> LookupRegistryFirm(const QString& typedIco,
                                               const RegistryOptions& options)
{
    const std::optional<QString> ico = registryIco(typedIco);
    if (!ico)
        return std::nullopt;
    // The null QByteArray makes this a GET.
    const std::optional<QJsonObject> object =
        askForObject(QStringLiteral("/ekonomicke-subjekty/") + *ico, QByteArray(), options,
                     QStringLiteral("Firma s IČO ") + *ico +
                         QStringLiteral(" nebyla v registru ARES nalezena."));
    if (!object)
        return std::nullopt;
    std::optional<RegistryFirm> firm = registryFirmFromJson(*object);
    // An answer about another firm must not fill the card. The registry's IČO is padded for the
    // comparison, so missing leading zeros alone do not count as a difference.
    if (!firm || firm->ico.rightJustified(8, QLatin1Char('0')) != *ico) {
        ui().error(QStringLiteral("Registr ARES poslal odpověď, které program nerozumí (chybí v ní "
                                  "firma s IČO ") +
                   *ico + QStringLiteral(").") + kNotLoaded);
        return std::nullopt;
    }
    return firm;
}

// Sends the trimmed name as a JSON body; QJsonDocument escapes quotes and backslashes in it. The
// result holds at least one firm, because an empty list is reported and turned into nullopt.
std::optional<RegistrySearch> SearchRegistryFirms(const QString& typedName,
                                                  const RegistryOptions& options)
{
    const QString name = typedName.trimmed();
    QJsonObject request;
    request.insert(QStringLiteral("obchodniJmeno"), name);
    request.insert(QStringLiteral("pocet"), kRegistrySearchLimit);
    // Used twice: for a 404, and for an answer from which no usable firm remains.
    const QString noneFound = QStringLiteral("V registru ARES nebyla nalezena žádná firma s "
                                             "názvem \"") +
                              name + QStringLiteral("\".");
    const std::optional<QJsonObject> object =
        askForObject(QStringLiteral("/ekonomicke-subjekty/vyhledat"),
                     QJsonDocument(request).toJson(QJsonDocument::Compact), options, noneFound);
    if (!object)
        return std::nullopt;
    const QJsonValue subjects = object->value(QLatin1String("ekonomickeSubjekty"));
    // A missing list is taken as no firms and ends in `noneFound`; a value of any other type, null
    // included, is an answer not understood.
    if (!subjects.isArray() && !subjects.isUndefined()) {
        ui().error(QStringLiteral("Registr ARES poslal odpověď, které program nerozumí.") +
                   kNotLoaded);
        return std::nullopt;
    }
    RegistrySearch search;
    for (const QJsonValue& subject : subjects.toArray()) {
        // Keeps the promised maximum even if the server sends more than it was asked for.
        if (search.firms.size() == kRegistrySearchLimit)
            break;
        // A subject without IČO or name is skipped, so the list can be shorter than the answer.
        if (std::optional<RegistryFirm> firm = registryFirmFromJson(subject.toObject()))
            search.firms << *firm;
    }
    // Computed after the loop so that the total is never below the number of firms kept: a missing
    // count with 3 firms gives 3, a count of 57 with 20 firms stays 57.
    search.total =
        qMax(int(object->value(QLatin1String("pocetCelkem")).toDouble()), int(search.firms.size()));
    if (search.firms.isEmpty()) {
        ui().information(noneFound);
        return std::nullopt;
    }
    return search;
}

// ---- the comparison

QString registryValue(const RegistryFirm& firm, const QString& column)
{
    // The names are compared with case and must match those in kFields below; an unknown column
    // gives an empty text, not an error.
    if (column == QLatin1String("Nazev"))
        return firm.nazev;
    if (column == QLatin1String("Ulice"))
        return firm.ulice;
    if (column == QLatin1String("Psc"))
        return firm.psc;
    if (column == QLatin1String("Misto"))
        return firm.misto;
    if (column == QLatin1String("Stat"))
        return firm.stat;
    if (column == QLatin1String("ICO"))
        return firm.ico;
    if (column == QLatin1String("DIC"))
        return firm.dic;
    return QString();
}

// Only builds the list and writes nothing to the card. Each column name serves three times: to ask
// `cardValue`, to pick the registry's value and to find the field's length, so a new entry in
// kFields needs a match in registryValue too.
QList<RegistryField> CompareWithRegistry(const RegistryFirm& firm,
                                         const std::function<QString(const QString&)>& cardValue)
{
    static const struct {
        const char* column;
        const char* label;
    } kFields[] = {{"Nazev", "Název"}, {"Ulice", "Ulice"}, {"Psc", "PSČ"}, {"Misto", "Místo"},
                   {"Stat", "Stát"},   {"ICO", "IČO"},     {"DIC", "DIČ"}};
    QList<RegistryField> fields;
    for (const auto& f : kFields) {
        RegistryField field;
        field.column = QLatin1String(f.column);
        field.label = QString::fromUtf8(f.label);
        field.card = cardValue(field.column);
        field.full = registryValue(firm, field.column);
        // 0 stands for no known length, and the registry's text is then not cut.
        int length = 0;
        for (const AddressCard::AddressField& a : AddressCard::addressFields())
            if (field.column == QLatin1String(a.column))
                length = a.length;
        field.cut = length > 0 && field.full.size() > length;
        // Trimmed after the cut because it may end on a blank: "Dlouhá 12" cut to 7 characters is
        // "Dlouhá " and becomes "Dlouhá".
        field.registry = field.cut ? field.full.left(length).trimmed() : field.full;
        // A card field of blanks counts as empty. A filled one is never proposed, even when the
        // registry differs, so the user's text is not replaced by default.
        field.checked = field.card.trimmed().isEmpty() && !field.registry.isEmpty();
        fields << field;
    }
    return fields;
}
