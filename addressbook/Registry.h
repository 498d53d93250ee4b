#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Connection;
class QJsonObject;
class QJsonValue;

// The public business registry (ARES, the state's register of economic
// subjects): a firm's name, seat and DIČ by its IČO, and firms by their name.
// The address card and the settings window fill their fields from it; the
// command line prints it ("tarvel-cli lookup-ico").
//
// The registry is asked over HTTPS through libcurl: the server's certificate is
// checked, the proxy is the system's (libcurl reads https_proxy, http_proxy and
// no_proxy from the environment; an address on this computer never goes through
// a proxy), the working window offers "Zrušit" and an answer larger than
// `maxAnswerBytes` is refused. Every failure shows one Czech message and gives
// nothing back, so the caller leaves its fields as they were.

// The interface's address when the firm keeps none of its own.
extern const char* const
    kDefaultRegistryBase; // "https://ares.gov.cz/ekonomicke-subjekty-v-be/rest"

// A firm as the registry gives it, in the address card's fields (not yet cut to
// their lengths).
struct RegistryFirm {
    QString nazev; // obchodniJmeno
    QString ulice; // "Dlouhá 12/5a"; a town without streets: "Lhota 15" (part of the town)
    QString psc;   // "110 00"
    QString misto; // the town (nazevObce)
    QString stat;  // nazevStatu
    QString ico;   // as the registry gives it (eight digits)
    QString dic;   // as the registry gives it ("CZ27074358"); empty when the firm has none

    bool operator==(const RegistryFirm&) const = default;
};

// Where and how the registry is asked.
struct RegistryOptions {
    QString baseUrl = QLatin1String(kDefaultRegistryBase);
    int timeoutMs = 8000;                    // the whole request, connecting included
    qint64 maxAnswerBytes = 2 * 1024 * 1024; // a larger answer is refused
    QString caFile; // a certificate (PEM) trusted besides the system's; empty = the system's
};

// The firm setting that holds the interface's address (table Nastaveni, number
// 121, "ARES: adresa rozhraní"): a firm behind its own gateway or mirror keeps it
// there; empty (or missing) means kDefaultRegistryBase. It is a firm setting, as
// the e-mail server is: the workstations that share a firm's data share its
// network, and the settings window edits the firm's settings.
constexpr int kRegistryBaseSetting = 121;
QString readRegistryBase(Connection& firm);
// Writes the setting (update or insert); a failure shows "Při ukládání záznamu
// do \"Nastaveni\" došlo k chybě: metoda \"Execute\" selhala." and gives false.
bool writeRegistryBase(Connection& firm, const QString& base);
// The options for a stored (or typed) address: empty means the default.
RegistryOptions registryOptions(const QString& base);
// The options of the open firm (its setting).
RegistryOptions firmRegistryOptions();

// ---- the answer's fields in the card's form (no network)

// The street as Czech addresses are written: "Dlouhá 12/5a" (street, house
// number "/" orientation number and its letter), "Dlouhá 12" without an
// orientation number; in a town without streets the part of the town (or the
// town) and the house number: "Lhota 15". A seat given only as a text (abroad)
// gives that text.
QString composeRegistryStreet(const QJsonObject& sidlo);
// A postal code as written: 11000 (a number or a text) gives "110 00"; anything
// that is not five digits is kept as given.
QString formatRegistryPsc(const QJsonValue& psc);
// One economic subject of an answer; nullopt when it has no IČO or no name.
std::optional<RegistryFirm> registryFirmFromJson(const QJsonObject& subject);

// The IČO to ask for: the typed one padded to eight digits. A text that is not
// one to eight digits, or whose check digit is wrong, shows why it cannot be
// looked up and gives nullopt.
std::optional<QString> registryIco(const QString& typed);

// ---- asking the registry (messages shown, working window with "Zrušit")

// GET <base>/ekonomicke-subjekty/<ico>. Nullopt after the message (or after
// "Zrušit", without one).
std::optional<RegistryFirm> LookupRegistryFirm(const QString& ico, const RegistryOptions& options);

// POST <base>/ekonomicke-subjekty/vyhledat {"obchodniJmeno": name, "pocet": 20}.
struct RegistrySearch {
    QList<RegistryFirm> firms; // at most kRegistrySearchLimit
    int total = 0;             // how many the registry found (pocetCelkem)
};
constexpr int kRegistrySearchLimit = 20;
// Nullopt after the message; no firm found is a message too.
std::optional<RegistrySearch> SearchRegistryFirms(const QString& name,
                                                  const RegistryOptions& options);

// ---- the comparison of a card with the registry

// One field of the comparison window.
struct RegistryField {
    QString column;       // Nazev, Ulice, Psc, Misto, Stat, ICO, DIC
    QString label;        // "Název", ...
    QString card;         // what the card holds now
    QString registry;     // what would be written: the registry's text cut to the field's length
    QString full;         // the registry's whole text
    bool cut = false;     // the registry's text is longer than the field
    bool checked = false; // proposed: the card's field is empty and the registry has a value
};
// The card's address fields (in this order: Nazev, Ulice, Psc, Misto, Stat, ICO,
// DIC) beside the registry's values. `cardValue` gives the card's text of a column.
QList<RegistryField> CompareWithRegistry(const RegistryFirm& firm,
                                         const std::function<QString(const QString&)>& cardValue);
// The registry's value of a column of the comparison.
QString registryValue(const RegistryFirm& firm, const QString& column);
