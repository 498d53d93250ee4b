#pragma once

#include <QImage>
#include <QString>

class Connection;

// What the settings window edits besides the firm settings and the profile values
// (store/FirmSettings, store/FirmProfile): the offers' numbering series "NB" and
// the logo read from a picture file.
struct OfferSeries {
    QString prefix;  // PrefixOzn, at most 5 characters
    qint64 next = 1; // Cislo: the number the next offer receives
    int digits = 4;  // PocetMist
};

// The "NB" row of CisRady (the first one); an empty prefix, 1 and 4 when missing.
OfferSeries readOfferSeries(Connection& firm);
// Writes prefix, next number and digits of the "NB" row, or inserts the row. A
// failure shows "Při ukládání záznamu do \"CisRady\" došlo k chybě: metoda
// \"Execute\" selhala." (error) and gives false.
bool saveOfferSeries(Connection& firm, const OfferSeries& series);

// Reads a logo from a BMP, PNG or JPEG file into `logo`. Another file leaves
// `logo` as it was and gives false after a warning naming the file.
bool loadLogoFile(const QString& path, QImage& logo);
