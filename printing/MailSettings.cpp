/*
 * Maps the e-mail settings between a MailSettings object and numbered rows of the table Nastaveni,
 * one text value per row. storedValue and takeStoredValue are the two directions of one mapping
 * and must stay in step: enums and the port travel as decimal digits, the password passes through
 * MailSecret, and the other texts are copied unchanged. Reading starts from a default object and
 * overwrites what the rows supply, while writing walks the whole number range. Neither touches the
 * shared object behind mailSettings, so a caller has to assign the result itself.
 */
#include "printing/MailSettings.h"

#include "printing/MailSecret.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include <QHash>

namespace {

// Both queries below repeat these bounds as literals. A further setting 114 would need kLast, a
// description, a case in each of the two switches and both SQL texts changed together.
constexpr int kFirst = 101;
constexpr int kLast = 113;

// Indexed by setting number minus kFirst, so the order matters: 104 picks entry 3, the port.
const char* const kDescriptions[kLast - kFirst + 1] = {
    "E-mail: způsob odeslání (0 poštovní klient, 1 SMTP)",
    "E-mail: program poštovního klienta",
    "E-mail: server SMTP",
    "E-mail: port",
    "E-mail: zabezpečení (0 žádné, 1 STARTTLS, 2 TLS)",
    "E-mail: uživatel",
    "E-mail: heslo (zašifrované)",
    "E-mail: adresa odesílatele",
    "E-mail: jméno odesílatele",
    "E-mail: předmět",
    "E-mail: text zprávy",
    "E-mail: přílohy (0 obrázky JPEG, 1 PDF)",
    "E-mail: certifikát serveru",
};

// Callers pass the field's present value as the fallback, which is the default while reading. For
// the port, " 465 " gives 465, whereas "70000" or "abc" leaves 587. The range check also keeps the
// callers' enum casts within declared values.
int storedInt(const QString& text, int low, int high, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

QString storedValue(const MailSettings& s, int number)
{
    switch (number) {
    case 101:
        return QString::number(int(s.transport));
    case 102:
        return s.mailClient;
    case 103:
        return s.server;
    case 104:
        return QString::number(s.port);
    case 105:
        return QString::number(int(s.security));
    case 106:
        return s.user;
    case 107:
        // Sealing uses a new nonce each time, so this row's text changes on every save even when
        // the password did not.
        return MailSecret::seal(s.password);
    case 108:
        return s.senderAddress;
    case 109:
        return s.senderName;
    case 110:
        return s.subjectTemplate;
    case 111:
        return s.bodyTemplate;
    case 112:
        return QString::number(int(s.pages));
    case 113:
        return s.caFile;
    }
    return QString();
}

void takeStoredValue(MailSettings& s, int number, const QString& text)
{
    switch (number) {
    case 101:
        s.transport = MailTransport(storedInt(text, 0, 1, int(s.transport)));
        break;
    case 102:
        s.mailClient = text;
        break;
    case 103:
        s.server = text;
        break;
    case 104:
        s.port = storedInt(text, 1, 65535, s.port);
        break;
    case 105:
        s.security = SmtpSecurity(storedInt(text, 0, 2, int(s.security)));
        break;
    case 106:
        s.user = text;
        break;
    case 107:
        // A text that cannot be unsealed and a stored empty text both end as an empty password;
        // the difference is lost here.
        s.password = MailSecret::unseal(text).value_or(QString());
        break;
    case 108:
        s.senderAddress = text;
        break;
    case 109:
        s.senderName = text;
        break;
    case 110:
        s.subjectTemplate = text;
        break;
    case 111:
        s.bodyTemplate = text;
        break;
    case 112:
        s.pages = MailPages(storedInt(text, 0, 1, int(s.pages)));
        break;
    case 113:
        s.caFile = text;
        break;
    }
}

} // namespace

QString MailSettings::mailClientProgram() const
{
    const QString program = mailClient.trimmed();
    return program.isEmpty() ? QStringLiteral("xdg-email") : program;
}

QString MailSettings::fillTemplate(const QString& text, const QString& offerNumber,
                                   const QString& firmName)
{
    // Works on a copy, so the stored template keeps its placeholders for the next offer. Matching
    // ignores case: "%cislo%" is filled in too, and a template without placeholders comes back
    // unchanged.
    QString filled = text;
    filled.replace(QStringLiteral("%CISLO%"), offerNumber, Qt::CaseInsensitive);
    filled.replace(QStringLiteral("%FIRMA%"), firmName, Qt::CaseInsensitive);
    return filled;
}

MailSettings& mailSettings()
{
    // Created with the defaults on the first call and kept until the program ends. The reference
    // lets the code that loads a firm replace the values that the sending code later reads.
    static MailSettings settings;
    return settings;
}

MailSettings readMailSettings(Connection& firm)
{
    MailSettings settings;
    const Dataset rows = firm.query(
        QStringLiteral("SELECT IDHodnoty, Hodnota FROM Nastaveni WHERE IDHodnoty >= 101 AND "
                       "IDHodnoty <= 113 ORDER BY ID"));
    QList<bool> taken(kLast - kFirst + 1, false);
    for (int row = 0; row < rows.rowCount(); ++row) {
        const int number = int(rows.integer(row, QStringLiteral("IDHodnoty")));
        // The index stays within the 13 entries only because the query limits IDHodnoty to 101 to
        // 113. Of several rows with one number the lowest ID wins, even if its value is malformed.
        if (taken[number - kFirst])
            continue;
        taken[number - kFirst] = true;
        takeStoredValue(settings, number, rows.text(row, Col::Hodnota));
    }
    return settings;
}

bool writeMailSettings(Connection& firm, const MailSettings& settings)
{
    const QString table = QStringLiteral("Nastaveni");
    try {
        const Dataset rows = firm.query(
            QStringLiteral("SELECT ID, IDHodnoty FROM Nastaveni WHERE IDHodnoty >= 101 AND "
                           "IDHodnoty <= 113 ORDER BY ID"));
        QHash<qint64, qint64> rowOf;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const qint64 number = rows.integer(row, QStringLiteral("IDHodnoty"));
            // Keeps the lowest ID for a duplicated number, the same row that readMailSettings
            // takes its value from. Updating a later duplicate would save a value that is never
            // read back.
            if (!rowOf.contains(number))
                rowOf.insert(number, rows.integer(row, Col::ID));
        }
        for (int number = kFirst; number <= kLast; ++number) {
            const QVariantMap params{
                {QStringLiteral("IDHodnoty"), number},
                {Col::Hodnota, storedValue(settings, number)},
                {Col::Popis, QString::fromUtf8(kDescriptions[number - kFirst])}};
            const int changed =
                rowOf.contains(number)
                    ? firm.execute(QStringLiteral("UPDATE Nastaveni SET Hodnota = :Hodnota, "
                                                  "Popis = :Popis WHERE ID = ") +
                                       QString::number(rowOf.value(number)),
                                   params)
                    : firm.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, "
                                                  "Popis) VALUES (:IDHodnoty, :Hodnota, :Popis)"),
                                   params);
            // No changed row counts as a failure as well as an exception does: a row found by the
            // query may have been deleted before its UPDATE ran.
            if (changed < 1) {
                ui().error(saveFailedMessage(table));
                return false;
            }
        }
    } catch (const DbError&) {
        ui().error(saveFailedMessage(table));
        return false;
    }
    return true;
}
