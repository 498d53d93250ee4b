// Names and texts with quotes, Czech letters and statement-like text go through
// the address card, the item card and the offer card, come back whole, and are
// found, filtered and sorted by what the user typed, on a database file and on
// a server database alike.
#include "addressbook/AddressCard.h"
#include "addressbook/AddressList.h"
#include "offers/OfferCard.h"
#include "offers/OfferList.h"
#include "pricelist/ItemCard.h"
#include "pricelist/ItemFilter.h"
#include "store/Numbering.h"
#include "tests/support/FirmDatabaseFixture.h"

#include <QHash>

namespace {

// In the Czech order of the address list ("ch" after "h").
const QStringList kNames = {
    QStringLiteral("Back\\slash :Nazev %_"), QStringLiteral("Čáp'; DROP TABLE Adresar; --"),
    QStringLiteral("Hrad \"Karlštejn\""),    QStringLiteral("chata Říp"),
    QStringLiteral("O'Brien & syn"),         QStringLiteral("Žluťoučký kůň \\' $1"),
};

// Builds a text literal for a dataset filter. Each apostrophe is doubled, so O'Brien & syn becomes
// 'O''Brien & syn'. Backslashes, percent signs, colons and double quotes go in unchanged, and the
// filter has to take them literally.
QString quoted(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Reads one field from the rows in the order the dataset presents them, so a single comparison
// checks the sort, the filter and the number of rows together.
QStringList viewTexts(Dataset& ds, const QString& field)
{
    QStringList texts;
    for (int row = 0; row < ds.rowCount(); ++row)
        texts << ds.text(row, field);
    return texts;
}

struct QuotedTexts : FirmDatabaseFixture {
    void TearDown() override
    {
        // The two list datasets are reached through db() and outlive a test. They are replaced by
        // empty ones before closeAll(), so neither still holds a query when the databases close,
        // and the base fixture cleans up last.
        db().adqAdresar = Dataset();
        db().adqNabidky = Dataset();
        db().closeAll();
        FirmDatabaseFixture::TearDown();
    }
};

TEST_F(QuotedTexts, AddressesComeBackWholeAndAreFoundFilteredAndSorted)
{
    // The names are distinct, so each one leads back to its own record although they are saved in
    // reverse order.
    QHash<QString, qint64> ids;
    for (auto it = kNames.crbegin(); it != kNames.crend(); ++it) { // the sort has work to do
        AddressCard card;
        ASSERT_EQ(card.open(AddressCard::Mode::New), 0);
        card.setValue(QStringLiteral("Nazev"), *it);
        card.setValue(QStringLiteral("Misto"), QStringLiteral("Plzeň 'Doubravka'"));
        ASSERT_TRUE(card.validate());
        ASSERT_EQ(card.save(), 0);
        ids.insert(*it, card.id());
    }
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        AddressCard card;
        // A fresh card is opened by ID, so the values compared come from the database and not from
        // the card that saved them.
        ASSERT_EQ(card.open(AddressCard::Mode::Edit, ids.value(name)), 0);
        EXPECT_EQ(card.value(QStringLiteral("Nazev")), name);
        EXPECT_EQ(card.value(QStringLiteral("Misto")), QStringLiteral("Plzeň 'Doubravka'"));
        card.cancel();
        // The name travels as the bound parameter N, without any quoting, so the match shows that
        // the stored text itself is right.
        EXPECT_EQ(firm.scalar(QStringLiteral("SELECT ID FROM Adresar WHERE Nazev = :N"),
                              {{QStringLiteral("N"), name}})
                      .toLongLong(),
                  ids.value(name));
    }

    addressList().open();
    addressList().setSortField(QStringLiteral("Nazev"));
    Dataset& list = db().adqAdresar;
    EXPECT_EQ(viewTexts(list, QStringLiteral("Nazev")), kNames);
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        list.first();
        // The first five letters in capitals must still lead to the name: "chata Říp" is looked up
        // as "CHATA", "O'Brien & syn" as "O'BRI". The five-letter beginnings all differ, so only
        // one row fits each.
        ASSERT_TRUE(addressList().find(name.left(5).toUpper()));
        EXPECT_EQ(list.text(list.currentRow(), QStringLiteral("Nazev")), name);
        ASSERT_TRUE(list.setFilter(QStringLiteral("Nazev = ") + quoted(name)));
        EXPECT_EQ(viewTexts(list, QStringLiteral("Nazev")), QStringList{name});
        // The next pass searches for another name, which a list still filtered to this one would
        // not contain.
        list.clearFilter();
    }
}

TEST_F(QuotedTexts, ItemsComeBackWholeAndTheFilterFindsWhatTheUserTyped)
{
    useVat21And12();
    firm.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Sklad \"A\"', 1)"));
    const qint64 sheet = firm.lastInsertId();
    QHash<QString, qint64> ids;
    for (const QString& name : kNames) {
        ItemCard card;
        card.reset();
        card.sklad = sheet;
        card.popis = name;
        // Only the second name is longer than 20 characters; its catalogue text becomes "Čáp';
        // DROP TABLE Adr", with the lone apostrophe still in it.
        card.katalog = name.left(20);
        card.poznamka = name + QStringLiteral("\r\n") + name;
        const qint64 id = card.save(true);
        ASSERT_GT(id, 0) << name.toStdString();
        ids.insert(name, id);
    }
    Dataset items;
    items.setQuery(&firm, QStringLiteral("SELECT * FROM Zasoby"));
    items.open();
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        ItemCard card;
        ASSERT_EQ(card.load(ids.value(name)), 0);
        EXPECT_EQ(card.popis, name);
        EXPECT_EQ(card.katalog, name.left(20));
        EXPECT_EQ(card.poznamka, name + QStringLiteral("\r\n") + name);

        ItemFilter whole;
        whole.popisPol = true;
        whole.popisPolText = name;
        // Here the raw text goes into ItemFilter and expression() does the quoting, unlike the
        // address test, which quotes by hand.
        ASSERT_TRUE(items.setFilter(whole.expression()));
        EXPECT_EQ(viewTexts(items, QStringLiteral("Popis")), QStringList{name});
    }
    // A part of the description, in another case, with the filter's own characters.
    const struct {
        const char* part;
        // Listed in the order of kNames, because the rows are sorted by Popis before they are
        // compared.
        QStringList found;
    } parts[] = {
        {"'", {kNames[1], kNames[4], kNames[5]}},
        {"\\", {kNames[0], kNames[5]}},
        {"%_", {kNames[0]}},
        {"KŮŇ", {kNames[5]}},
        {"\"", {kNames[2]}},
    };
    items.sortBy(QStringLiteral("Popis"));
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        ItemFilter part;
        // With popisPolCast set, a part of the description is enough. Taken as wildcards, "%_"
        // would match all six items; taken literally it finds just the first.
        part.popisPol = part.popisPolCast = true;
        part.popisPolText = QString::fromUtf8(p.part);
        ASSERT_TRUE(items.setFilter(part.expression()));
        EXPECT_EQ(viewTexts(items, QStringLiteral("Popis")), p.found);
    }
}

TEST_F(QuotedTexts, OffersKeepTheirTextsAndTheListFilterFindsTheFirm)
{
    createNumberingSeries(firm);
    // Settings and profile start from their defaults, so values left by an earlier test cannot
    // change the offers.
    firmSettings() = FirmSettings();
    firmSettings().vatBasic = 21;
    firmSettings().vatReduced = 12;
    firmProfile() = FirmProfile();
    firmProfile().offerPrintOnCreate = false;
    Dataset& list = db().adqNabidky;
    list.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
    list.open();
    for (const QString& name : kNames) {
        OfferCard card;
        ASSERT_EQ(card.open(OfferCard::Mode::New), 0);
        card.header().adrNazev = name;
        card.header().popis = QStringLiteral("Nabídka pro ") + name;
        card.header().poznamka = name;
        ui.confirmAnswers.enqueue(true); // an address typed in, not chosen from the book
        ASSERT_TRUE(card.validate()) << name.toStdString();
        ASSERT_EQ(card.save(), 0);
        card.close(true);
    }
    // The list was opened before the offers were saved, so it must be read again to show them.
    list.requery();
    list.sortBy(QStringLiteral("AdrNazev"));
    EXPECT_EQ(viewTexts(list, QStringLiteral("AdrNazev")), kNames);
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        OfferFilter filter;
        filter.byFirmText = true;
        // Six characters from the second one on, such as "hata Ř" or "'Brien", so the filter has
        // to match inside the name and not just at its beginning.
        filter.firmText = name.mid(1, 6);
        ASSERT_TRUE(list.setFilter(filter.expression()));
        EXPECT_EQ(viewTexts(list, QStringLiteral("AdrNazev")), QStringList{name});
        EXPECT_EQ(viewTexts(list, QStringLiteral("Poznamka")), QStringList{name});
        EXPECT_EQ(viewTexts(list, QStringLiteral("Popis")),
                  QStringList{QStringLiteral("Nabídka pro ") + name});
    }
}

} // namespace
