/*
 * Moves the open firm's settings between numbered database rows and one process-wide struct, and
 * its logo to and from a picture table. Reading and writing share one numbering: storedValue turns
 * a field into text and takeStoredValue turns the text back, so a new setting needs a branch in
 * both and a higher kSettingCount. Loading resets the struct to defaults and then overlays the
 * rows that exist. Saving replaces the struct first, then writes settings, profile values and logo
 * in that order. Where a number has several rows, the one with the lowest ID counts on both sides.
 */
#include "store/FirmSettings.h"

#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/Profile.h"
#include "store/Ui.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>

namespace {

// Stands for the data folder inside stored paths. Databases already hold this text, so a different
// token would leave their picture folders unresolved.
const QString kToken = QStringLiteral("%DATAPATH%");
// Upper bound of the write loop and of the numbers accepted on reading; rows with higher numbers
// are ignored.
constexpr int kSettingCount = 18;

QString withTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Settings 1 to 12 are plain texts.
template <class Settings> auto textSetting(Settings& s, int number) -> decltype(&s.name)
{
    // The template lets the const storedValue and the non-const takeStoredValue share this table:
    // the pointer type follows the constness of the struct. The position gives the number, so the
    // order must not change: texts[0] is setting 1, texts[11] is setting 12.
    decltype(&s.name) texts[] = {&s.name, &s.street, &s.postalCode, &s.place,  &s.country, &s.ico,
                                 &s.dic,  &s.phone,  &s.fax,        &s.mobile, &s.email,   &s.web};
    // Null tells the caller that the number is not a plain text and has to be handled by its
    // switch.
    return number >= 1 && number <= 12 ? texts[number - 1] : nullptr;
}

} // namespace

FirmSettings FirmSettings::defaults()
{
    FirmSettings s;
    // The path depends on the current data folder and firm, so app() must hold both before this
    // runs; a plain FirmSettings has an empty folder here.
    s.pictureFolder = defaultPictureFolder();
    return s;
}

QString FirmSettings::defaultPictureFolder()
{
    // The parts are joined without a separator, so the data folder has to end with "/": "D:/Data/"
    // and firm "F1" give "D:/Data/DOKUMENTY/F1/OBRAZKY/".
    return app().dataFolder + QStringLiteral("DOKUMENTY/") + app().currentFirm +
           QStringLiteral("/OBRAZKY/");
}

QString FirmSettings::pictureFolderToStored(const QString& folder)
{
    const QString data = app().dataFolder;
    // The slash comes first so that the data folder itself also matches: "D:/Data" becomes
    // "D:/Data/", which is stored as the bare token.
    QString stored = withTrailingSlash(folder);
    // Every text starts with an empty string, so without the isEmpty check an unset data folder
    // would put the token into unrelated paths. With "D:/Data/", the folder "d:/data/Foto" is
    // stored as "%DATAPATH%Foto/".
    if (!data.isEmpty() && stored.startsWith(data, Qt::CaseInsensitive))
        stored.replace(data, kToken, Qt::CaseInsensitive);
    return stored;
}

QString FirmSettings::pictureFolderFromStored(const QString& stored)
{
    QString folder = stored;
    folder.replace(kToken, app().dataFolder, Qt::CaseInsensitive);
    return withTrailingSlash(folder);
}

QString FirmSettings::storedValue(int number) const
{
    if (const QString* text = textSetting(*this, number))
        return *text;
    switch (number) {
    case 13:
        return decimalToStored(vatBasic);
    case 14:
        return decimalToStored(vatReduced);
    case 15:
        return roundOfferTotal ? QStringLiteral("1") : QStringLiteral("0");
    case 16:
        return pictureFolderToStored(pictureFolder);
    case 17:
        return boolToStored(loadPicturesForPrint);
    case 18:
        return boolToStored(vatFromRateSums);
    }
    // Numbers outside 1 to 18 give a null text.
    return QString();
}

void FirmSettings::takeStoredValue(int number, const QString& text)
{
    if (QString* target = textSetting(*this, number)) {
        *target = text;
        return;
    }
    switch (number) {
    case 13:
        vatBasic = storedDecimal(text, vatBasic);
        break;
    case 14:
        vatReduced = storedDecimal(text, vatReduced);
        break;
    case 15: {
        // Only a readable number changes the switch: "1" turns it on, "0" or "2" turns it off, and
        // "abc" or an empty text leaves it as it was.
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok)
            roundOfferTotal = value == 1;
        break;
    }
    case 16:
        // An empty value would make the folder the file system's root.
        if (!text.trimmed().isEmpty())
            pictureFolder = pictureFolderFromStored(text);
        break;
    case 17:
        loadPicturesForPrint = storedBool(text, loadPicturesForPrint);
        break;
    case 18:
        vatFromRateSums = storedBool(text, vatFromRateSums);
        break;
    }
}

FirmSettings& firmSettings()
{
    static FirmSettings settings;
    return settings;
}

void readFirmSettings(Connection& connection, FirmSettings& settings)
{
    const Dataset rows = connection.query(
        QStringLiteral("SELECT ID, IDHodnoty, Hodnota FROM Nastaveni ORDER BY ID"));
    // One extra element lets the setting number serve as the index; element 0 stays unused.
    QList<bool> taken(kSettingCount + 1, false);
    for (int row = 0; row < rows.rowCount(); ++row) {
        const qint64 number = rows.integer(row, QStringLiteral("IDHodnoty"));
        // The range test has to come before the lookup, because the number comes from the table
        // and could lie outside the list.
        if (number < 1 || number > kSettingCount || taken[number])
            continue;
        // Marked before the text is parsed, so a malformed first row still shuts out later rows
        // with the same number.
        taken[number] = true;
        settings.takeStoredValue(int(number), rows.text(row, Col::Hodnota));
    }
}

bool writeFirmSettings(Connection& connection, const FirmSettings& settings)
{
    const QString table = QStringLiteral("Nastaveni");
    try {
        const Dataset rows =
            connection.query(QStringLiteral("SELECT ID, IDHodnoty FROM Nastaveni ORDER BY ID"));
        QHash<qint64, qint64> rowOf; // setting number -> ID of its first row
        for (int row = 0; row < rows.rowCount(); ++row) {
            const qint64 number = rows.integer(row, QStringLiteral("IDHodnoty"));
            // Keeps the lowest ID for a repeated number, the same row readFirmSettings takes;
            // updating another one would leave the old value in effect.
            if (!rowOf.contains(number))
                rowOf.insert(number, rows.integer(row, Col::ID));
        }
        for (int number = 1; number <= kSettingCount; ++number) {
            const QVariantMap params{{QStringLiteral("IDHodnoty"), number},
                                     {Col::Hodnota, settings.storedValue(number)},
                                     {Col::Popis, valueDescription(ValueTable::Settings, number)}};
            const int changed =
                rowOf.contains(number)
                    ? connection.execute(
                          QStringLiteral("UPDATE Nastaveni SET Hodnota = :Hodnota, Popis = :Popis "
                                         "WHERE ID = ") +
                              QString::number(rowOf.value(number)),
                          params)
                    : connection.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, "
                                                        "Hodnota, Popis) VALUES (:IDHodnoty, "
                                                        ":Hodnota, :Popis)"),
                                         params);
            // No changed row counts as a failure too, for example when the row was deleted after
            // the IDs were read.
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

void writeNewFirmSettings(Connection& connection)
{
    FirmSettings settings;
    settings.vatBasic = kNewFirmVatBasic;
    settings.vatReduced = kNewFirmVatReduced;
    // Only the two rates are stored; the other settings have no row and get their defaults at
    // load. These are plain inserts, so in a database that already had rates the older rows would
    // still win.
    for (const int number : {13, 14})
        connection.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) "
                                          "VALUES (:IDHodnoty, :Hodnota, :Popis)"),
                           {{QStringLiteral("IDHodnoty"), number},
                            {Col::Hodnota, settings.storedValue(number)},
                            {Col::Popis, valueDescription(ValueTable::Settings, number)}});
}

QImage readLogo(Connection& connection)
{
    const Dataset rows = connection.query(
        QStringLiteral("SELECT Hodnota FROM ImgData WHERE IDHodnoty = 1 ORDER BY ID"));
    if (rows.isEmpty())
        return QImage();
    return QImage::fromData(rows.blob(0, rows.requireField(Col::Hodnota)));
}

bool writeLogo(Connection& connection, const QImage& logo)
{
    QByteArray bmp;
    if (!logo.isNull()) {
        // A bitmap keeps no transparency: transparent parts print as white paper,
        // not as black.
        QImage flat(logo.size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the fill must precede the drawing.
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, logo);
        // Painting has to be finished before the image is saved.
        painter.end();
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        flat.save(&buffer, "BMP");
    }
    const QVariantMap params{{QStringLiteral("IDHodnoty"), 1},
                             {Col::Popis, valueDescription(ValueTable::Pictures, 1)},
                             {Col::Hodnota, bmp}};
    try {
        // Picks the same row as readLogo; an invalid result means there is no row yet and leads to
        // the insert.
        const QVariant id = connection.scalar(
            QStringLiteral("SELECT ID FROM ImgData WHERE IDHodnoty = 1 ORDER BY ID"));
        const int changed =
            id.isValid()
                ? connection.execute(QStringLiteral("UPDATE ImgData SET Popis = :Popis, "
                                                    "Hodnota = :Hodnota WHERE ID = ") +
                                         QString::number(id.toLongLong()),
                                     params)
                : connection.execute(QStringLiteral("INSERT INTO ImgData (IDHodnoty, Popis, "
                                                    "Hodnota) VALUES (:IDHodnoty, :Popis, "
                                                    ":Hodnota)"),
                                     params);
        if (changed > 0)
            return true;
    } catch (const DbError&) {
    }
    // Reached both after an engine error and when no row was changed, so either way one message is
    // shown.
    ui().error(saveFailedMessage(QStringLiteral("ImgData")));
    return false;
}

int LoadSettings()
{
    FirmSettings& settings = firmSettings();
    // Missing rows keep the current values, so without this reset the settings of a previously
    // opened firm would carry over.
    settings = FirmSettings::defaults();
    settings.logo = readLogo(db().agenda);
    readFirmSettings(db().agenda, settings);
    LoadSettingsProfileValues();
    // Needs the profile values loaded just above; done earlier, it would use the previous state of
    // value 22.
    app().purchasePricesShown = !firmProfile().hidePurchasePrices;
    return 0;
}

bool SaveSettings(const FirmSettings& settings)
{
    // The running program uses the new values from here on, even if a write below fails.
    firmSettings() = settings;
    if (!writeFirmSettings(db().agenda, settings))
        return false;
    SaveSettingsProfileValues();
    return writeLogo(db().agenda, settings.logo);
}
