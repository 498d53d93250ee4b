/*
 * Builds the column list of a grid by merging a fixed catalog with the layout the user saved. The
 * catalog supplies titles, colours and flags, while the saved text contributes only order and
 * widths, matched by field name. A layout travels from fromText through build into m_columns, and
 * back through saved and toText. Each build starts again from the catalog, so nothing of the
 * previous column list survives unless the caller passes it in.
 */
#include "store/GridLayout.h"

#include <QStringList>

namespace {

using Column = GridLayout::Column;

// Field names are plain ASCII, while titles carry Czech letters and therefore go through UTF-8.
// The field name is a column's identity in saved layouts and sort fields: after a rename, the
// saved position and width no longer match and the column returns to its default.
Column col(const char* field, const char* title, bool sortable, int width,
           QColor background = QColor())
{
    Column c;
    c.fieldName = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.sortable = sortable;
    c.width = width;
    c.background = background;
    return c;
}

// Shared by the price-with-VAT columns of the offer list, the offer items and the price items.
const QColor kTotalColour(221, 236, 236);

// The order here is what a user without a saved layout sees. Field names must be unique within a
// catalog, because build takes the first match.
QList<Column> offerListCatalog()
{
    return {
        col("Doklad", "Doklad", true, 77),
        col("AdrNazev", "Název firmy", true, 190),
        col("Popis", "Popis", false, 190),
        col("DatVystaveni", "Vystaveno", true, 77),
        col("DatPlatnosti", "Platnost do", true, 77),
        col("CelkemBDPH", "Celkem bez DPH", true, 116),
        col("Celkem", "Celkem s DPH", true, 116, kTotalColour),
        col("Zisk", "Zisk", true, 116),
        col("Verze", "Verze", true, 56),
    };
}

QList<Column> addressListCatalog()
{
    return {
        col("Nazev", "Název", true, 205),      col("Ulice", "Ulice", true, 170),
        col("Misto", "Místo", true, 140),      col("Psc", "PSČ", true, 70),
        col("Stat", "Stát", false, 119),       col("ICO", "IČO", true, 128),
        col("Telefon", "Telefon", false, 114), col("Fax", "Fax", false, 114),
        col("Email", "E-mail", true, 134),     col("WWW", "Internet", false, 98),
        col("EANKod", "EAN kód", true, 114),
    };
}

QList<Column> offerItemsCatalog()
{
    QList<Column> columns{
        col("Popis", "Popis", true, 261),
        col("Katalog", "Katalog", true, 124),
        col("PCBDPHMJ", "Za m.j. bez DPH", false, 112),
        col("PCSDPHMJ", "Za m.j. s DPH", false, 112, QColor(212, 212, 212)),
        col("PocetMJ", "Počet", false, 80),
        col("MJ", "m.j.", false, 64),
        col("PCBDPHPOL", "Celkem bez DPH", false, 112),
        col("PCSDPHPOL", "Celkem s DPH", false, 112, kTotalColour),
        col("SazbaDPH", "DPH %", false, 48),
        col("Sleva", "Sleva %", false, 53),
        col("Marze", "Marže %", false, 64),
        col("Rabat", "Rabat %", false, 64),
        col("NakCena", "Nák. cena za m.j.", false, 112, QColor(255, 255, 164)),
        col("NakCenaPol", "Celkem nák. cena", false, 112, QColor(255, 233, 213)),
        col("ZiskMJ", "Zisk za m.j.", false, 90),
        col("ZiskPol", "Celkem zisk", false, 90, QColor(208, 238, 209)),
        col("CenHladina", "Hladina", false, 90),
        col("Identif", "Identifikátory", false, 124),
        col("Poradi", "# Pořadí", true, 69),
        col("Volitelna", "Volitelná", false, 70),
    };
    // Addressed by position, so inserting or moving a column above PCBDPHPOL requires a new index.
    // The flag belongs to the column and moves with it when the user reorders the grid.
    columns[6].footer = true; // PCBDPHPOL
    return columns;
}

QList<Column> priceGroupsCatalog()
{
    return {col("Nazev", "Název", true, 120), col("Kod", "Kód", true, 64)};
}

QList<Column> priceItemsCatalog()
{
    return {
        col("Popis", "Popis", true, 301),
        col("Katalog", "Katalog", true, 122),
        col("PrCenaBDPH", "Cena bez DPH", true, 100),
        col("PrCenaSDPH", "Cena s DPH", true, 100, kTotalColour),
        col("Zkratka", "Zkratka", true, 124),
        col("PLU", "PLU", true, 45),
        col("TextMJ", "Měrná jedn.", false, 75),
        col("NakCena", "Nákupní cena", false, 100, QColor(255, 233, 213)),
        col("SazbaDPH", "% DPH", false, 45),
        col("BarCode", "Čárový kód", true, 122),
        col("Dostupnost", "D", false, 15),
    };
}

} // namespace

GridLayout::GridLayout(Grid grid) : m_grid(grid)
{
    // An empty layout yields the whole catalog in its own order with default widths, so a grid is
    // usable before any profile is loaded.
    build(QList<Saved>(), QString());
}

QList<GridLayout::Column> GridLayout::catalog(Grid grid)
{
    switch (grid) {
    case Grid::OfferList:
        return offerListCatalog();
    case Grid::AddressList:
        return addressListCatalog();
    case Grid::OfferItems:
        return offerItemsCatalog();
    case Grid::PriceGroups:
        return priceGroupsCatalog();
    case Grid::PriceItems:
        return priceItemsCatalog();
    }
    // Reached only by a value outside the enum, such as a cast number.
    return {};
}

QList<GridLayout::Column> GridLayout::fixedColumns(Grid grid)
{
    if (grid != Grid::OfferItems)
        return {};
    QList<Column> columns;
    for (const char* title : {"C", "N", "I"}) {
        Column c = col("", title, false, 16);
        // The size before appending gives the names Empty1, Empty2 and Empty3. None of them occurs
        // in the catalog, so a saved layout cannot address these columns.
        c.fieldName = QStringLiteral("Empty") + QString::number(columns.size() + 1);
        c.fixed = true;
        c.centered = true;
        columns << c;
    }
    return columns;
}

QString GridLayout::defaultSortField(Grid grid)
{
    // The names are upper case, as build returns them, and each must match a catalog field of its
    // grid; otherwise build would answer with an empty text and the list would start unsorted.
    switch (grid) {
    case Grid::OfferList:
        return QStringLiteral("DOKLAD");
    case Grid::AddressList:
    case Grid::PriceGroups:
        return QStringLiteral("NAZEV");
    case Grid::PriceItems:
        return QStringLiteral("POPIS");
    case Grid::OfferItems:
        break;
    }
    return QString();
}

QString GridLayout::build(const QString& savedText, const QString& sortField)
{
    return build(fromText(savedText), sortField);
}

QString GridLayout::build(const QList<Saved>& saved, const QString& sortField)
{
    // A working copy that shrinks as columns are placed; what is left at the end are the columns
    // the layout did not mention. For the price groups, a saved "Kod;80" gives Kod at 80 followed
    // by Nazev at its default 120.
    QList<Column> working = catalog(m_grid);
    // The fixed columns go in first and are not in the working copy, so they stay in front
    // whatever was saved.
    m_columns = fixedColumns(m_grid);
    // Saved columns first, in saved order and width; names no longer in the
    // catalog (or repeated) are skipped.
    for (const Saved& s : saved) {
        for (qsizetype i = 0; i < working.size(); ++i) {
            if (working[i].fieldName.compare(s.fieldName, Qt::CaseInsensitive) == 0) {
                // Taking the column out is what makes a repeated name find nothing the second
                // time. It also shifts the indexes, so the inner loop must stop right after it.
                Column c = working.takeAt(i);
                c.width = s.width;
                m_columns << c;
                break;
            }
        }
    }
    // Catalog columns the saved layout does not name follow with default widths.
    m_columns << working;

    // Both sides are compared in upper case: "nazev" marks the column Nazev and comes back as
    // "NAZEV", while an unknown name marks nothing and comes back empty. Callers should keep the
    // returned text, not the one they passed in.
    const QString wanted = sortField.toUpper();
    bool found = false;
    for (Column& c : m_columns) {
        c.sorted = !wanted.isEmpty() && !c.fixed && c.fieldName.toUpper() == wanted;
        found = found || c.sorted;
    }
    return found ? wanted : QString();
}

QList<GridLayout::Saved> GridLayout::saved() const
{
    QList<Saved> out;
    for (const Column& c : m_columns) {
        // Fixed columns are left out because build adds them itself.
        if (!c.fixed)
            out << Saved{c.fieldName, c.width};
    }
    return out;
}

QString GridLayout::toText(const QList<Saved>& columns)
{
    QStringList lines;
    for (const Saved& s : columns)
        lines << s.fieldName + QLatin1Char(';') + QString::number(s.width);
    // There is no line break after the last line, and an empty list gives an empty text, which
    // fromText turns back into an empty list.
    return lines.join(QStringLiteral("\r\n"));
}

QList<GridLayout::Saved> GridLayout::fromText(const QString& text)
{
    QList<Saved> out;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        // Splitting at "\n" leaves the "\r" of each line end behind; trimming removes it.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(';'));
        bool ok = false;
        // With any number of parts other than two, ok stays false and the line is rejected below.
        // "Nazev;120" gives width 120, while "Nazev", "Nazev;x" and "Nazev;0" each discard the
        // whole text, including lines already read.
        const int width = parts.size() == 2 ? parts[1].trimmed().toInt(&ok) : 0;
        const QString name = parts.value(0).trimmed();
        if (!ok || width <= 0 || name.isEmpty())
            return {}; // not ours: the whole block counts as empty
        out << Saved{name, width};
    }
    return out;
}
