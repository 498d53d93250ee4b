#include "tools/DemoFirm.h"

#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/Numbering.h"

#include <QBuffer>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

struct Setting {
    int number;
    const char* popis;
    const char* hodnota;
};

// Settings 1 to 17 with their fixed descriptions.
const Setting kSettings[] = {
    {1, "Firma - název", "ELEKTRO Novák s.r.o."},
    {2, "Firma - ulice", "Průmyslová 1472"},
    {3, "Firma - PSČ", "530 02"},
    {4, "Firma - místo", "Pardubice"},
    {5, "Firma - stát", "Česká republika"},
    {6, "Firma - IČO", "27458199"},
    {7, "Firma - DIČ", "CZ27458199"},
    {8, "Firma - telefon", "+420 466 612 480"},
    {9, "Firma - fax", "+420 466 612 481"},
    {10, "Firma - mobil", "+420 603 218 457"},
    {11, "Firma - e-mail", "info@elektro-novak-demo.cz"},
    {12, "Firma - internet", "www.elektro-novak-demo.cz"},
    {13, "Základní sazba DPH", "21"},
    {14, "Snížená sazba DPH", "12"},
    {15, "Nabídky - zaokrouhlit cenu celkem", "1"},
    {16, "Úložiště obrázků", "%DATAPATH%DOKUMENTY/DEMO/OBRAZKY/"},
    {17, "Načítat obr. i při tisku nabídky", "0"},
};

void insertSettings(Connection& firm)
{
    for (const Setting& s : kSettings) {
        firm.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Popis, Hodnota) "
                                    "VALUES (:IDHodnoty, :Popis, :Hodnota)"),
                     {{QStringLiteral("IDHodnoty"), s.number},
                      {QStringLiteral("Popis"), QString::fromUtf8(s.popis)},
                      {QStringLiteral("Hodnota"), QString::fromUtf8(s.hodnota)}});
    }
}

void insertFirstSheet(Connection& firm)
{
    firm.execute(
        QStringLiteral("INSERT INTO Sklady (Poradi, Nazev) VALUES(:Poradi, :Nazev)"),
        {{QStringLiteral("Poradi"), 1}, {QStringLiteral("Nazev"), QStringLiteral("List 1")}});
    const qint64 sheet = firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    firm.execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) "
                                "VALUES (:Sklad, :Nazev, :Kod, :Zakladni)"),
                 {{QStringLiteral("Sklad"), sheet},
                  {QStringLiteral("Nazev"), QStringLiteral("# Nezařazeno #")},
                  {QStringLiteral("Kod"), QString(QLatin1String(""))},
                  {QStringLiteral("Zakladni"), true}});
}

} // namespace

QImage drawDemoLogo()
{
    const QColor blue(0x1d, 0x4e, 0x89);
    const QColor yellow(0xf5, 0xb7, 0x00);
    QImage image(480, 140, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Emblem: a rounded square with a lightning bolt.
    const QRectF emblem(10, 10, 120, 120);
    QLinearGradient shade(emblem.topLeft(), emblem.bottomRight());
    shade.setColorAt(0, blue.lighter(125));
    shade.setColorAt(1, blue);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(emblem, 22, 22);
    const QPolygonF bolt({{82, 22}, {42, 78}, {66, 78}, {54, 118}, {98, 58}, {73, 58}, {88, 22}});
    p.setBrush(yellow);
    p.drawPolygon(bolt);

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(blue);
    p.drawText(QRectF(148, 14, 330, 64), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ELEKTRO"));
    p.fillRect(QRectF(150, 80, 310, 4), yellow);
    QFont subtitle(QStringLiteral("Liberation Sans"));
    subtitle.setPixelSize(32);
    p.setFont(subtitle);
    p.setPen(QColor(0x3a, 0x3a, 0x3a));
    p.drawText(QRectF(148, 88, 330, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Novák s.r.o."));
    p.end();
    return image;
}

void storeFirmLogo(Connection& firm, const QImage& logo)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    firm.execute(QStringLiteral("DELETE FROM ImgData WHERE IDHodnoty = 1"));
    firm.execute(QStringLiteral("INSERT INTO ImgData (IDHodnoty, Popis, Hodnota) "
                                "VALUES (:IDHodnoty, :Popis, :Hodnota)"),
                 {{QStringLiteral("IDHodnoty"), 1},
                  {QStringLiteral("Popis"), QStringLiteral("Logo firmy")},
                  {QStringLiteral("Hodnota"), png}});
}

QImage readFirmLogo(Connection& firm)
{
    const Dataset rows =
        firm.query(QStringLiteral("SELECT Hodnota FROM ImgData WHERE IDHodnoty = 1 ORDER BY ID"));
    if (rows.isEmpty())
        return QImage();
    return QImage::fromData(rows.blob(0, 0));
}

void buildDemoFirm(Connection& firm)
{
    insertSettings(firm);
    storeFirmLogo(firm, drawDemoLogo());
    createNumberingSeries(firm);
    insertFirstSheet(firm);
}
