/*
 * Runs the real registry lookup against a local server that plays ARES, and checks what comes back
 * as card fields, Czech messages and HTTP requests. A test stores an answer under a path, calls
 * the lookup or the name search with options that point at that server, then reads the returned
 * firm, the messages caught by the scripted ui and the requests the server recorded. Composing an
 * address, comparing a firm with a card and storing the registry's address in the firm's settings
 * are tested without a request. Messages and requests pile up within one test, so loops clear the
 * ui before each case.
 */
#include "addressbook/Registry.h"
#include "store/AppState.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/RegistryTestServer.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TempFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// A firm in a failure message (found by the argument's namespace).
inline void PrintTo(const RegistryFirm& f, std::ostream* os)
{
    *os << QStringList{f.nazev, f.ulice, f.psc, f.misto, f.stat, f.ico, f.dic}
               .join(" | ")
               .toStdString();
}

namespace {

// The closing slash matters, because tests append the eight-digit IČO directly: 25348710 gives
// /rest/ekonomicke-subjekty/25348710.
const QByteArray kFirmPath = "/rest/ekonomicke-subjekty/";
// Shares the prefix of a single firm, with a word where the IČO would stand. The server matches by
// path, so an answer set here is not served to a lookup by IČO.
const QByteArray kSearchPath = "/rest/ekonomicke-subjekty/vyhledat";

// GoogleTest builds a new fixture for each test, so answers, messages and requests start empty.
// The lookup functions take no pointer to the ui; whatever they show reaches this object through
// the application's shared state.
struct Registry : ::testing::Test {
    ScriptedUi ui;
    RegistryTestServer server;
    RegistryOptions options;

    // The application state is global and outlives the fixture, so it is reset both before and
    // after each test. A cancel request left set by one test would otherwise reach the next.
    void SetUp() override
    {
        resetAppState();
        options = registryOptions(server.base());
        // Keeps the case that never answers short. The expected text "neodpověděl do 2 s" is
        // derived from this value, so 2000 ms and that message have to change together.
        options.timeoutMs = 2000;
    }
    void TearDown() override { resetAppState(); }

    // Stores a recorded answer for one firm and has to run before the lookup that needs it. The
    // IČO must be given padded, as the client puts it into the path.
    void answer(const QByteArray& ico, const char* file)
    {
        server.setFile(kFirmPath + ico,
                       QStringLiteral("addressbook/registry/answers/") + QLatin1String(file));
    }
};

// The recorded-form answers of the registry, in the card's fields.
TEST_F(Registry, AFirmComesInTheCardsFieldsAsCzechAddressesAreWritten)
{
    answer("25348710", "firm-street.json");
    // Stored under eight digits although the case below types " 6123457 ". The lookup finds it
    // only if it trims the spaces and adds the leading zero first.
    answer("06123457", "firm-village.json");
    answer("74011227", "firm-no-dic.json");
    answer("87654326", "sole-trader.json");
    const struct {
        const char* typed;
        RegistryFirm expected;
    } cases[] = {
        {"25348710",
         {"Dlouhá Elektro s.r.o.", "Dlouhá 12/5a", "110 00", "Praha 1", "Česká republika",
          "25348710", "CZ25348710"}},
        // A village without streets: the part of the town and the house number;
        // the IČO typed without its leading zero.
        {" 6123457 ",
         {"Zemědělské družstvo Lhota", "Dolní Lhota 15", "533 01", "Lhota", "Česká republika",
          "06123457", "CZ06123457"}},
        // No DIČ; a city whose districts are named, not numbered, keeps its name.
        {"74011227",
         {"Truhlářství Horák s.r.o.", "Nádražní 230", "602 00", "Brno", "Česká republika",
          "74011227", ""}},
        // A sole trader: his DIČ as the registry gives it; the name whole (the card
        // cuts it with a mark, the lookup does not).
        {"87654326",
         {"Ing. Jan Novák - stavební a zednické práce, obklady a dlažby", "třída Svobody 956/31",
          "779 00", "Olomouc", "Česká republika", "87654326", "CZ7501011234"}},
    };
    // Four typed numbers run through one server and one ui without clearing, so the checks after
    // the loop cover all four lookups together.
    for (const auto& c : cases) {
        const std::optional<RegistryFirm> firm = LookupRegistryFirm(c.typed, options);
        // An assertion, not an expectation, because the next line dereferences the optional. The
        // ui's texts are printed since a failed lookup reports its reason only there.
        ASSERT_TRUE(firm) << c.typed << ": " << ui.texts().join(" / ").toStdString();
        EXPECT_EQ(*firm, c.expected) << c.typed;
    }
    // Success has to be silent: a lookup that returned a firm but also showed a message would fail
    // here.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(" / ").toStdString();
    const QList<RegistryTestServer::Request> requests = server.requests();
    // One request for each case, so no lookup repeats or adds a question. The assertion also
    // guards the indexing below.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, kFirmPath + "06123457"); // padded to eight digits
    EXPECT_TRUE(requests[0].headers.contains("Accept: application/json"));
    // The working window was shown, with "Zrušit".
    EXPECT_TRUE(ui.workingTexts.contains(QStringLiteral("Načítám údaje z registru ARES\rprosím "
                                                        "čekejte...")));
    // The working window must be closed again once the lookup has returned, or it would stay over
    // the card.
    EXPECT_FALSE(ui.workingVisible);
}

// Calls the two composing functions directly with small JSON objects, which covers combinations
// that the recorded answers do not contain.
TEST_F(Registry, StreetsAndPostalCodesAreComposedFromTheSeat)
{
    // The house number comes first, then a slash and the orientation number with its letter: 12, 5
    // and "a" give 12/5a. Without a house number the orientation number stands alone, as in 7b.
    // Without a street the part of the town takes its place, and without that the town itself.
    // Numbers may arrive as JSON numbers or as strings. The Slovak seat, which has only the text
    // address, gives that text whole.
    const struct {
        const char* seat;
        const char* street;
    } streets[] = {
        {R"({"nazevUlice":"Dlouhá","cisloDomovni":12,"cisloOrientacni":5,"cisloOrientacniPismeno":"a"})",
         "Dlouhá 12/5a"},
        {R"({"nazevUlice":"Dlouhá","cisloDomovni":12})", "Dlouhá 12"},
        {R"({"nazevUlice":"Dlouhá","cisloOrientacni":"7","cisloOrientacniPismeno":"b"})",
         "Dlouhá 7b"},
        {R"({"nazevObce":"Lhota","nazevCastiObce":"Dolní Lhota","cisloDomovni":15})",
         "Dolní Lhota 15"},
        {R"({"nazevObce":"Lhota","cisloDomovni":15})", "Lhota 15"},
        {R"({"nazevUlice":"  Dlouhá\n","cisloDomovni":12})", "Dlouhá 12"}, // one line
        {R"({"kodStatu":"SK","textovaAdresa":"Hlavná 1, 04001 Košice"})", "Hlavná 1, 04001 Košice"},
        {R"({})", ""},
    };
    for (const auto& s : streets)
        EXPECT_EQ(composeRegistryStreet(QJsonDocument::fromJson(s.seat).object()),
                  QString::fromUtf8(s.street))
            << s.seat;

    // Five digits are split after the third, whether they come as a number or a string: 11000
    // gives "110 00". A code already split stays as it is, and one that is not five digits, such
    // as 1234 or "04001 SK", passes through unchanged.
    const struct {
        const char* psc;
        const char* text;
    } codes[] = {{R"({"psc":11000})", "110 00"},    {R"({"psc":"53301"})", "533 01"},
                 {R"({"psc":"533 01"})", "533 01"}, {R"({"psc":"04001 SK"})", "04001 SK"},
                 {R"({"psc":1234})", "1234"},       {R"({})", ""}};
    // For the object without a code, value() hands over an undefined JSON value, so the function
    // must cope with that as well as with numbers and strings.
    for (const auto& c : codes)
        EXPECT_EQ(formatRegistryPsc(QJsonDocument::fromJson(c.psc).object().value("psc")),
                  QString::fromUtf8(c.text))
            << c.psc;
}

// Every failure gives nothing back and one Czech message that says what happened.
TEST_F(Registry, EveryFailureEndsInOneMessageAndNoFirm)
{
    // Ten binary megabytes, 10,485,760 characters, put into the firm's name below to exceed the
    // client's limit for an answer.
    const QByteArray huge(10 * 1024 * 1024, 'x');
    // Valid JSON with the IČO that was asked for, so its size is the only thing left to refuse it
    // for.
    const QByteArray hugeJson = "{\"ico\":\"25348710\",\"obchodniJmeno\":\"" + huge + "\"}";
    // The same page is served with status 500 and with status 200. The two expected messages
    // differ, which shows that the status is judged before the content.
    const QByteArray page = testSourceFile("addressbook/registry/answers/error-page.html");
    using A = RegistryTestServer::Answer;
    // An Answer is filled by position: status, body, content type and two flags. In this table the
    // first flag is false just for the unannounced 10 MB, where the limit cannot rely on a length
    // told in advance. The second flag is true just for the server that never answers. The
    // messages are fragments, long enough to tell one cause from another.
    const struct {
        const char* what;
        A answer;
        const char* message;
    } cases[] = {
        {"404",
         {404, testSourceFile("addressbook/registry/answers/not-found.json")},
         "Firma s IČO 25348710 nebyla v registru ARES nalezena."},
        {"500 page",
         {500, page, "text/html"},
         "Registr ARES je nyní mimo provoz (chyba serveru 500)"},
        {"400 with the registry's reason",
         {400, R"({"kod":"CHYBA_VSTUPU","popis":"Nesprávně zadaný vstup."})"},
         "Odpověď registru: Nesprávně zadaný vstup."},
        {"a page instead of data", {200, page, "text/html"}, "přišla webová stránka"},
        {"garbage", {200, "}{\x01\x02 not json at all"}, "odpověď, které program nerozumí"},
        {"cut short", {200, "{\"ico\":\"25348710\",\"obchodniJmeno\":\"Dlou"}, "nerozumí"},
        {"an array", {200, "[1,2,3]"}, "nerozumí"},
        {"another firm",
         {200, testSourceFile("addressbook/registry/answers/firm-village.json")},
         "chybí v ní firma s IČO 25348710"},
        {"10 MB announced", {200, hugeJson}, "Odpověď registru ARES je příliš velká"},
        {"10 MB unannounced",
         {200, hugeJson, "application/json", false},
         "Odpověď registru ARES je příliš velká"},
        {"never answers",
         {200, {}, "application/json", true, true},
         "neodpověděl do 2 s. Zkuste to prosím později."},
    };
    for (const auto& c : cases) {
        // Without this the messages of earlier cases would add up and the count of one below would
        // fail from the second case on.
        ui.clear();
        // All cases share one path, so each answer replaces the one before it.
        server.set(kFirmPath + "25348710", c.answer);
        EXPECT_FALSE(LookupRegistryFirm("25348710", options)) << c.what;
        // Checks both halves of the rule, that there is a message and that there is just one,
        // before the first element is read.
        ASSERT_EQ(ui.messages.size(), 1) << c.what;
        EXPECT_TRUE(ui.messages[0].text.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << ui.messages[0].text.toStdString();
    }
    EXPECT_FALSE(ui.workingVisible);
}

// Groups the failures in which the registry is never reached: a closed port, an unusable address
// and an IČO refused before sending.
TEST_F(Registry, NoNetworkAWrongAddressOrAWrongIcoAskNobody)
{
    // Nothing listens on this port, so the connection itself fails. The message must name the host
    // and port that were tried, which helps a user who set a wrong address.
    options.baseUrl = "http://127.0.0.1:" + QString::number(SmtpTestServer::closedPort()) + "/rest";
    EXPECT_FALSE(LookupRegistryFirm("25348710", options));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith("Nepodařilo se spojit s registrem ARES (127.0.0.1:"))
        << ui.messages[0].text.toStdString();

    for (const char* base : {"ftp://127.0.0.1/rest", "file:///etc", "127.0.0.1/rest", ""}) {
        ui.clear();
        options.baseUrl = base;
        EXPECT_FALSE(LookupRegistryFirm("25348710", options)) << base;
        EXPECT_TRUE(ui.sawContaining("není platná")) << base;
    }

    // The loop above left an unusable address in the options. They are rebuilt so that the IČO is
    // the only thing wrong in the cases that follow.
    options = registryOptions(server.base());
    // The last digit of an IČO is a check digit. For 2534871 the weights 8 to 2 give
    // 16+35+18+20+32+21+2 = 144, the remainder by 11 is 1, and 11-1 = 10 is written as 0. So
    // 25348710 holds and 25348711 does not. Spaces around the number are trimmed, but one inside
    // it is refused, and so is text that would change the request's path.
    const struct {
        const char* ico;
        const char* message;
    } icos[] = {{"25348711", "nemá platný kontrolní součet"},
                {"123456789", "IČO má nejvýše 8 číslic"},
                {"2534 8710", "IČO má nejvýše 8 číslic"},
                {"../../x", "IČO má nejvýše 8 číslic"}};
    for (const auto& c : icos) {
        ui.clear();
        EXPECT_FALSE(LookupRegistryFirm(c.ico, options)) << c.ico;
        EXPECT_TRUE(ui.sawContaining(QString::fromUtf8(c.message))) << c.ico;
    }
    // The fixture's server was reachable during the IČO cases, so an empty list shows that they
    // were stopped before sending.
    EXPECT_TRUE(server.requests().isEmpty());
}

// Asks the same TLS server twice, first without and then with its certificate as the trusted one,
// so trust is the only difference between refusal and success.
TEST_F(Registry, TheServersCertificateIsChecked)
{
    TempFolder tmp;
    QString cert, key;
    // Making the certificate needs the openssl program. Where it is missing the test is skipped
    // instead of failing.
    if (!SmtpTestServer::makeCertificate(tmp.file(""), &cert, &key))
        GTEST_SKIP() << "openssl is missing";
    // A second server beside the fixture's plain one. It has its own answers, so the firm has to
    // be stored again here.
    RegistryTestServer tls(cert, key);
    tls.setFile(kFirmPath + "25348710", "addressbook/registry/answers/firm-street.json");
    RegistryOptions secure = registryOptions(tls.base());
    secure.timeoutMs = 5000;
    EXPECT_FALSE(LookupRegistryFirm("25348710", secure)); // a certificate nobody vouches for
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith("Zabezpečené spojení s registrem ARES"))
        << ui.messages[0].text.toStdString();

    // Drops the refusal's message, so that the text printed if the next lookup fails belongs to
    // that lookup.
    ui.clear();
    // The server's certificate is given as the authority file itself, which is enough for a
    // self-signed one.
    secure.caFile = cert; // trusted: the same server answers
    const std::optional<RegistryFirm> firm = LookupRegistryFirm("25348710", secure);
    ASSERT_TRUE(firm) << ui.texts().join(" / ").toStdString();
    // Reading one composed field shows that the answer really came through the secured connection
    // and was parsed.
    EXPECT_EQ(firm->ulice, "Dlouhá 12/5a");
}

// "Zrušit" in the working window ends a request that gets no answer, without a message.
TEST_F(Registry, CancelEndsTheRequestAtOnce)
{
    // Created after the fixture's ui, it takes over the calls while it lives, which is why the
    // checks below read this object. The lookup calls processEvents while it waits; the third call
    // plays the user's click by setting the shared cancel flag.
    struct CancellingUi : ScriptedUi {
        int calls = 0;
        void processEvents() override
        {
            if (++calls == 3)
                app().cancelRequested = true;
        }
    } cancelling;
    server.set(kFirmPath + "25348710", {200, {}, "application/json", true, true});
    // A minute, so that the timeout cannot be what ends the request; only the cancel flag can do
    // it quickly.
    options.timeoutMs = 60000;
    EXPECT_FALSE(LookupRegistryFirm("25348710", options));
    EXPECT_TRUE(cancelling.messages.isEmpty()) << cancelling.texts().join(" / ").toStdString();
    // Exactly three calls: the wait stops at the first sight of the flag and does not go round
    // again.
    EXPECT_EQ(cancelling.calls, 3);
    // The lookup takes the flag down after obeying it. Left set, it would cancel the next
    // operation before it began.
    EXPECT_FALSE(app().cancelRequested);
    EXPECT_FALSE(cancelling.workingVisible);
}

// The system's proxy (the environment libcurl reads) carries the request; a
// registry on this computer is asked directly even then.
TEST_F(Registry, TheEnvironmentsProxyIsUsedButNotForThisComputer)
{
    // A variable that is not set gives a null array, which differs from one set to nothing. The
    // original state can therefore be restored exactly.
    const QByteArray saved = qgetenv("http_proxy");
    // The test server doubles as the proxy: libcurl sends it the request meant for another host.
    qputenv("http_proxy", ("http://127.0.0.1:" + QString::number(server.port())).toLatin1());
    // A proxy gets the whole URL in the request line of plain HTTP, so the answer is stored under
    // the full address instead of a path. Names ending in .invalid never resolve, so an answer can
    // come only through the proxy.
    server.setFile("http://ares.example.invalid/rest/ekonomicke-subjekty/25348710",
                   "addressbook/registry/answers/firm-street.json");
    std::optional<RegistryFirm> firm =
        LookupRegistryFirm("25348710", registryOptions("http://ares.example.invalid/rest"));
    // An expectation here and below, not an assertion: an early return would skip restoring the
    // variable and change the environment of later tests.
    EXPECT_TRUE(firm) << ui.texts().join(" / ").toStdString();

    // The proxy is closed, the registry on 127.0.0.1 answers all the same.
    qputenv("http_proxy",
            ("http://127.0.0.1:" + QString::number(SmtpTestServer::closedPort())).toLatin1());
    // The proxy variable now points at a closed port, so this lookup succeeds only if it bypasses
    // the proxy.
    answer("06123457", "firm-village.json");
    firm = LookupRegistryFirm("06123457", options);
    EXPECT_TRUE(firm) << ui.texts().join(" / ").toStdString();
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    const QList<RegistryTestServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // The form of the path tells the route: a full URL came through the proxy, and the bare path
    // of the next request came directly.
    EXPECT_EQ(requests[0].path, "http://ares.example.invalid/rest/ekonomicke-subjekty/25348710");
    EXPECT_EQ(requests[1].path, kFirmPath + "06123457");
}

// Covers the search by name: the request that is sent, the hits that are read, the cap on their
// number and the messages when nothing usable comes.
TEST_F(Registry, ANameSearchPostsTheNameAndListsTheHits)
{
    server.setFile(kSearchPath, "addressbook/registry/answers/search-novak.json");
    // The outer spaces must be trimmed and the inner quotation marks kept. The body is parsed
    // further down to check both.
    const std::optional<RegistrySearch> search = SearchRegistryFirms(" Novák \"a\" ", options);
    ASSERT_TRUE(search) << ui.texts().join(" / ").toStdString();
    // The total is the registry's own count, not the length of the list: 57 firms match although
    // the answer carries 3.
    EXPECT_EQ(search->total, 57);
    ASSERT_EQ(search->firms.size(), 3);
    EXPECT_EQ(search->firms[1].nazev, "Novák a syn s.r.o.");
    EXPECT_EQ(search->firms[1].ico, "44556675");
    EXPECT_EQ(search->firms[1].misto, "Plzeň 3");
    EXPECT_EQ(search->firms[1].ulice, "Klatovská třída 1760/45");
    EXPECT_EQ(search->firms[2].dic, "");
    const QList<RegistryTestServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_TRUE(requests[0].headers.contains("Content-Type: application/json"));
    const QJsonObject body = QJsonDocument::fromJson(requests[0].body).object();
    EXPECT_EQ(body.value("obchodniJmeno").toString(), "Novák \"a\""); // escaped, not spliced
    EXPECT_EQ(body.value("pocet").toInt(), 20);
    // Just the name and the number of hits wanted; an extra member in the question would fail
    // here.
    EXPECT_EQ(body.size(), 2);

    // More hits than asked for: only the first 20 are kept.
    QJsonArray many;
    // Builds 25 firms numbered from 10000000 to 10000024. Most of these have a wrong check digit,
    // yet 20 are expected back, so hits are not put through the check that a typed IČO gets.
    for (int i = 0; i < 25; ++i)
        many.append(QJsonObject{{"ico", QString::number(10000000 + i)},
                                {"obchodniJmeno", QString("Firma " + QString::number(i))}});
    server.set(
        kSearchPath,
        {200,
         QJsonDocument(QJsonObject{{"pocetCelkem", 25}, {"ekonomickeSubjekty", many}}).toJson()});
    EXPECT_EQ(SearchRegistryFirms("Firma", options)->firms.size(), 20);

    // No hits and status 404 lead to the same message, since both mean that nobody has that name.
    // In the last row the list is an object instead of an array, which must count as an unreadable
    // answer although the total says 3.
    const struct {
        RegistryTestServer::Answer answer;
        const char* message;
    } failures[] = {
        {{200, R"({"pocetCelkem":0,"ekonomickeSubjekty":[]})"},
         "V registru ARES nebyla nalezena žádná firma s názvem \"Nikdo\"."},
        {{404, testSourceFile("addressbook/registry/answers/not-found.json")},
         "V registru ARES nebyla nalezena žádná firma s názvem \"Nikdo\"."},
        {{500, "<html><body>Service Unavailable</body></html>", "text/html"}, "chyba serveru 500"},
        {{200, R"({"pocetCelkem":3,"ekonomickeSubjekty":{"ico":"1"}})"}, "nerozumí"},
    };
    for (const auto& f : failures) {
        ui.clear();
        server.set(kSearchPath, f.answer);
        EXPECT_FALSE(SearchRegistryFirms("Nikdo", options));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].text.contains(QString::fromUtf8(f.message)))
            << ui.messages[0].text.toStdString();
    }
}

// Compares a firm with a card held in a simple map, so the rules for proposing and cutting are
// tested without a window or a database.
TEST_F(Registry, TheComparisonProposesEmptyFieldsAndCutsToTheCardsLengths)
{
    // The name has 60 characters and the card's column holds 50, so the cut text ends in "obklad".
    const RegistryFirm firm{"Ing. Jan Novák - stavební a zednické práce, obklady a dlažby",
                            "třída Svobody 956/31",
                            "779 00",
                            "Olomouc",
                            "Česká republika",
                            "87654326",
                            ""};
    // Three columns decide the cases: a filled name, a postal code of one space that has to count
    // as unfilled, and a DIČ the registry lacks here. Columns missing from the map read as empty.
    const QMap<QString, QString> card{{"Nazev", "Novák"}, {"Psc", " "}, {"DIC", "CZ7501011234"}};
    // The comparison asks for the card's values through a function, so it does not depend on where
    // they are kept.
    const QList<RegistryField> fields =
        CompareWithRegistry(firm, [&card](const QString& c) { return card.value(c); });
    QStringList columns, checked;
    for (const RegistryField& f : fields) {
        columns << f.column;
        if (f.checked)
            checked << f.column;
    }
    // Every field is listed in a fixed order, even those not proposed. The indexes below rely on
    // it: 0 is the name, 1 the street and 6 the DIČ.
    EXPECT_EQ(columns, (QStringList{"Nazev", "Ulice", "Psc", "Misto", "Stat", "ICO", "DIC"}));
    // A filled card field is not proposed, nor is an empty registry value.
    EXPECT_EQ(checked, (QStringList{"Ulice", "Psc", "Misto", "Stat", "ICO"}));
    const RegistryField& name = fields[0];
    // A cut field carries both texts: the shortened one that fits the card and the full one for
    // showing what was lost.
    EXPECT_TRUE(name.cut);
    EXPECT_EQ(name.registry, firm.nazev.left(50));
    EXPECT_EQ(name.full, firm.nazev);
    EXPECT_EQ(name.card, "Novák");
    EXPECT_FALSE(fields[1].cut);
    EXPECT_EQ(fields[6].registry, "");
    EXPECT_EQ(fields[6].card, "CZ7501011234");
}

using RegistrySetting = FirmDatabaseFixture;

// Follows the stored address from the default through two writes and back to the default, always
// reading it the way a real lookup gets its options.
TEST_F(RegistrySetting, TheAddressIsAFirmSettingAndEmptyMeansTheDefault)
{
    EXPECT_EQ(readRegistryBase(firm), "");
    EXPECT_EQ(firmRegistryOptions().baseUrl, kDefaultRegistryBase);
    ASSERT_TRUE(writeRegistryBase(firm, " http://brana.firma.cz/ares/rest "));
    // The second write must replace the first. The count of rows below would be 2 if it inserted
    // another one.
    ASSERT_TRUE(writeRegistryBase(firm, "http://brana.firma.cz/rest"));
    EXPECT_EQ(firm.scalar("SELECT COUNT(*) FROM Nastaveni WHERE IDHodnoty = 121").toInt(), 1);
    EXPECT_EQ(readRegistryBase(firm), "http://brana.firma.cz/rest");
    EXPECT_EQ(firmRegistryOptions().baseUrl, "http://brana.firma.cz/rest");
    ASSERT_TRUE(writeRegistryBase(firm, ""));
    // Clearing the setting brings the built-in address back, so a firm is not left without a
    // registry.
    EXPECT_EQ(firmRegistryOptions().baseUrl, kDefaultRegistryBase);
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
