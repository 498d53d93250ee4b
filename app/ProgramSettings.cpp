/*
 * Reads and writes one numbering row of CisRady through a firm's connection, and loads a picture
 * file as a logo. Both series functions search by the same code in ID order, so when several rows
 * carry it, reading and saving meet on the same one. They treat engine errors differently:
 * readOfferSeries lets them reach the caller, while saveOfferSeries turns them into a message and
 * false.
 */
#include "app/ProgramSettings.h"

#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include <QImageReader>

namespace {
const QString kSeriesCode = QStringLiteral("NB");
}

OfferSeries readOfferSeries(Connection& firm)
{
    OfferSeries series;
    const Dataset rows =
        firm.query(QStringLiteral("SELECT * FROM CisRady WHERE ModulOzn = :ModulOzn ORDER BY ID"),
                   {{QStringLiteral("ModulOzn"), kSeriesCode}});
    if (rows.isEmpty())
        return series;
    series.prefix = rows.text(0, QStringLiteral("PrefixOzn"));
    series.next = rows.integer(0, QStringLiteral("Cislo"));
    series.digits = int(rows.integer(0, QStringLiteral("PocetMist")));
    return series;
}

bool saveOfferSeries(Connection& firm, const OfferSeries& series)
{
    const QVariantMap params{{QStringLiteral("PrefixOzn"), series.prefix},
                             {QStringLiteral("Cislo"), series.next},
                             {QStringLiteral("PocetMist"), series.digits},
                             {QStringLiteral("ModulOzn"), kSeriesCode}};
    try {
        const QVariant id = firm.scalar(
            QStringLiteral("SELECT ID FROM CisRady WHERE ModulOzn = :ModulOzn ORDER BY ID"),
            {{QStringLiteral("ModulOzn"), kSeriesCode}});
        // The update goes by the ID just found, so further rows with the same code stay untouched;
        // an invalid id means there is no row yet and one is inserted.
        const int changed =
            id.isValid()
                ? firm.execute(QStringLiteral("UPDATE CisRady SET PrefixOzn = :PrefixOzn, Cislo "
                                              "= :Cislo, PocetMist = :PocetMist, ModulOzn = "
                                              ":ModulOzn WHERE ID = ") +
                                   QString::number(id.toLongLong()),
                               params)
                : firm.execute(QStringLiteral("INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, "
                                              "ModulOzn) VALUES (:PrefixOzn, :Cislo, "
                                              ":PocetMist, :ModulOzn)"),
                               params);
        // No changed row, for instance when it was deleted after the lookup, ends in the same
        // message as an engine error.
        if (changed > 0)
            return true;
    } catch (const DbError&) {
    }
    ui().error(saveFailedMessage(QStringLiteral("CisRady")));
    return false;
}

bool loadLogoFile(const QString& path, QImage& logo)
{
    // The format is judged by the content, not by the file name.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    QImage picture;
    if (format == "bmp" || format == "png" || format == "jpeg")
        picture = reader.read();
    // The picture is null both for a format that was never read and for a damaged file of an
    // accepted one.
    if (picture.isNull()) {
        ui().warning(QStringLiteral("Soubor ") + path +
                     QStringLiteral(" není obrázek ve formátu BMP, PNG nebo JPEG."));
        return false;
    }
    logo = picture;
    return true;
}
