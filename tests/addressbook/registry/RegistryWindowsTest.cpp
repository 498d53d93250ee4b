/*
 * Drives the address card's window as a user would, through its registry button and the Enter key,
 * with a local server in the registry's place. A test fills the card, queues one function for each
 * dialog in the order in which the dialogs will open, and then clicks; each function inspects its
 * dialog, sets the boxes and returns OK or Storno. Afterwards the test reads the card's edits, the
 * messages, the server's requests and sometimes the database. The window finds the server through
 * the firm's own setting, so that path is tested too.
 */
#include "../card/CardFixture.h"

#include "addressbook/Registry.h"
#include "addressbook/ui/RegistryWindows.h"
#include "addressbook/ui/TfrmAdrKart.h"
#include "tests/support/RegistryTestServer.h"
#include "tests/support/Widgets.h"
#include "tests/support/WindowFit.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

const QByteArray kFirmPath = "/rest/ekonomicke-subjekty/";

// Adds a registry server to the card's fixture. Tests replace single answers when they need a
// failure.
struct RegistryCard : CardFixture {
    RegistryTestServer server;

    void SetUp() override
    {
        // The base class has to run first, because the next line writes into the firm's database.
        CardFixture::SetUp();
        // No options are handed to the window, so this setting is its only way to the test server.
        // The assertion stops the test rather than let it ask the real registry.
        ASSERT_TRUE(writeRegistryBase(firm(), server.base())); // the firm's own setting
        for (const auto& [ico, file] :
             {std::pair{"25348710", "firm-street.json"}, std::pair{"74011227", "firm-no-dic.json"},
              std::pair{"87654326", "sole-trader.json"}})
            server.setFile(kFirmPath + ico,
                           QStringLiteral("addressbook/registry/answers/") + QLatin1String(file));
        // Clicks without an IČO end here. The recorded answer has three hits.
        server.setFile(kFirmPath + "vyhledat", "addressbook/registry/answers/search-novak.json");
    }

    // Reads what the user sees in the edit, not the value in the card's model behind it.
    static QString text(TfrmAdrKart& window, const char* column)
    {
        return window.edit(QLatin1String(column))->text();
    }
    static int count(const char* sql) { return firm().scalar(QLatin1String(sql)).toInt(); }
};

// Covers the path by IČO: the proposed boxes, the values written after OK and none after Storno.
TEST_F(RegistryCard, TheButtonWritesOnlyTheCheckedFieldsIntoTheCardNotTheDatabase)
{
    AddressCard card;
    card.open(AddressCard::Mode::New);
    TfrmAdrKart window(card);
    window.edit("ICO")->setText("25348710");
    window.edit("Telefon")->setText("222 333 444");
    // Has to be queued before the click, since the click runs the dialog to its end and returns
    // only afterwards.
    ui.dialogs << [](QDialog& d) {
        auto& comparison = dynamic_cast<TfrmAresPorovnani&>(d);
        EXPECT_EQ(comparison.windowTitle(), "Údaje z registru ARES");
        for (const char* column : {"Nazev", "Ulice", "Psc", "Misto", "Stat", "DIC"})
            EXPECT_TRUE(comparison.box(column)->isChecked()) << column; // empty on the card
        EXPECT_FALSE(comparison.box("ICO")->isChecked());               // typed already
        EXPECT_EQ(child<QLineEdit>(d, "edtAresUlice")->text(), "Dlouhá 12/5a");
        EXPECT_EQ(child<QLineEdit>(d, "edtKartaICO")->text(), "25348710");
        EXPECT_EQ(d.findChild<QLabel*>("lblZkraceno"), nullptr); // nothing cut
        // Takes back one proposed field, so that the country must stay empty on the card although
        // the registry knows it.
        comparison.box("Stat")->setChecked(false);
        return int(QDialog::Accepted);
    };
    child<QPushButton>(window, "btnAres")->click();
    // An empty queue proves that the comparison really opened; otherwise the expectations inside
    // the function would have been skipped unnoticed.
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(" / ").toStdString();
    EXPECT_EQ(text(window, "Nazev"), "Dlouhá Elektro s.r.o.");
    EXPECT_EQ(text(window, "Ulice"), "Dlouhá 12/5a");
    EXPECT_EQ(text(window, "Psc"), "110 00");
    EXPECT_EQ(text(window, "Misto"), "Praha 1");
    EXPECT_EQ(text(window, "Stat"), ""); // unchecked
    EXPECT_EQ(text(window, "DIC"), "CZ25348710");
    // The registry has no telephone number, so the one typed by the user must survive.
    EXPECT_EQ(text(window, "Telefon"), "222 333 444");
    EXPECT_EQ(card.value("Nazev"), "Dlouhá Elektro s.r.o."); // the card's model follows its edits
    EXPECT_EQ(count("SELECT COUNT(*) FROM Adresar"), 0);     // the user still saves the card

    // Storno in the comparison writes nothing.
    window.edit("Nazev")->setText("Moje pojmenování");
    ui.dialogs << [](QDialog& d) {
        // The box is ticked on purpose: the name would be overwritten if Storno did not prevent
        // it.
        dynamic_cast<TfrmAresPorovnani&>(d).box("Nazev")->setChecked(true);
        return int(QDialog::Rejected);
    };
    child<QPushButton>(window, "btnAres")->click();
    EXPECT_EQ(text(window, "Nazev"), "Moje pojmenování");
    // One request for each click. The second click asks again, without reusing the first answer.
    EXPECT_EQ(server.requests().size(), 2);
}

// First a name too long for the card, accepted by the user, then a server error on the same card,
// which must change nothing.
TEST_F(RegistryCard, ACutTextIsMarkedAndAFailureLeavesTheCardAsItWas)
{
    AddressCard card;
    card.open(AddressCard::Mode::New);
    TfrmAdrKart window(card);
    window.edit("Nazev")->setText("Novák");
    window.edit("ICO")->setText("87654326");
    const QString full = "Ing. Jan Novák - stavební a zednické práce, obklady a dlažby";
    ui.dialogs << [&full](QDialog& d) {
        auto& comparison = dynamic_cast<TfrmAresPorovnani&>(d);
        EXPECT_FALSE(comparison.box("Nazev")->isChecked()); // the card has a name
        auto* registry = child<QLineEdit>(d, "edtAresNazev");
        EXPECT_EQ(registry->text(), full.left(50));
        // The edit shows just the 50 characters that will be written, so the tooltip is where the
        // user can read the whole name.
        EXPECT_TRUE(registry->toolTip().contains(full));
        // isVisibleTo asks whether the label would show together with the dialog, so the check
        // also holds while the dialog itself is not on the screen.
        EXPECT_TRUE(child<QLabel>(d, "lblZkracenoNazev")->isVisibleTo(&d));
        EXPECT_EQ(d.findChild<QLabel*>("lblZkracenoUlice"), nullptr);
        // A filled field is not proposed, but the user may still tick it, and then the cut text
        // replaces the card's name.
        comparison.box("Nazev")->setChecked(true);
        return int(QDialog::Accepted);
    };
    child<QPushButton>(window, "btnAres")->click();
    EXPECT_EQ(text(window, "Nazev"), full.left(50));
    EXPECT_EQ(text(window, "Ulice"), "třída Svobody 956/31");

    // The registry fails: one message, no comparison, the card unchanged.
    const QStringList before{text(window, "Nazev"), text(window, "Ulice"), text(window, "DIC")};
    // Replaces the good answer that the set-up stored for this firm. No dialog is queued for the
    // click that follows.
    server.set(kFirmPath + "74011227", {500, "<html><body>Chyba</body></html>", "text/html"});
    window.edit("ICO")->setText("74011227");
    child<QPushButton>(window, "btnAres")->click();
    ASSERT_EQ(ui.texts(ScriptedUi::MessageKind::Error).size(), 1);
    EXPECT_TRUE(ui.sawContaining("chyba serveru 500"));
    EXPECT_EQ(QStringList({text(window, "Nazev"), text(window, "Ulice"), text(window, "DIC")}),
              before);
    // The typed IČO stays, so the user can try again without typing it anew.
    EXPECT_EQ(text(window, "ICO"), "74011227");
}

// Covers the longer path: search by name, choice from the list, then the same comparison as with
// an IČO.
TEST_F(RegistryCard, WithoutAnIcoTheNameIsSearchedAndTheChosenFirmCompared)
{
    AddressCard card;
    card.open(AddressCard::Mode::New);
    TfrmAdrKart window(card);
    child<QPushButton>(window, "btnAres")->click(); // neither IČO nor name
    EXPECT_TRUE(ui.sawContaining("Vyplňte IČO firmy, nebo její název"));
    EXPECT_TRUE(server.requests().isEmpty());

    window.edit("Nazev")->setText("Novák");
    // Two functions are queued for one click. The choice opens first, and the comparison follows
    // only because this one returns OK.
    ui.dialogs << [](QDialog& d) {
        auto& choice = dynamic_cast<TfrmAresVyber&>(d);
        EXPECT_EQ(choice.windowTitle(), "Výběr firmy z registru ARES");
        expectFitsLaptop(d, "registry-choice");
        QTableView* grid = choice.grid();
        EXPECT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "Novák a syn s.r.o.");
        EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "44556675");
        EXPECT_EQ(grid->model()->index(1, 2).data().toString(), "Plzeň 3");
        // The label gives the registry's total of 57 beside a grid of 3 rows, so the user learns
        // that the list is not complete.
        EXPECT_TRUE(child<QLabel>(d, "lblNalezeno")->text().contains("Registr našel 57 firem"));
        // The first row is chosen without a click. Moving the current cell is enough to change the
        // choice.
        EXPECT_EQ(choice.chosen(), 0);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        EXPECT_EQ(choice.chosen(), 1);
        return int(QDialog::Accepted);
    };
    ui.dialogs << [](QDialog& d) {
        auto& comparison = dynamic_cast<TfrmAresPorovnani&>(d);
        // The search started without an IČO, so the chosen firm's number is proposed like any
        // other empty field. The name was typed and is not.
        EXPECT_TRUE(comparison.box("ICO")->isChecked());
        EXPECT_FALSE(comparison.box("Nazev")->isChecked());
        comparison.box("Nazev")->setChecked(true);
        return int(QDialog::Accepted);
    };
    child<QPushButton>(window, "btnAres")->click();
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_EQ(text(window, "Nazev"), "Novák a syn s.r.o.");
    EXPECT_EQ(text(window, "ICO"), "44556675");
    EXPECT_EQ(text(window, "Ulice"), "Klatovská třída 1760/45");
    EXPECT_EQ(text(window, "Misto"), "Plzeň 3");
    ASSERT_EQ(server.requests().size(), 1); // the hits carry the whole firm
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[0].body)["obchodniJmeno"].toString(),
              "Novák");

    // Storno in the list: nothing is compared or written.
    window.edit("ICO")->clear();
    ui.dialogs << [](QDialog&) { return int(QDialog::Rejected); };
    child<QPushButton>(window, "btnAres")->click();
    EXPECT_EQ(text(window, "Nazev"), "Novák a syn s.r.o.");
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

// Enter in the IČO field has two meanings: with a changed number it offers the registry, otherwise
// it belongs to the card.
TEST_F(RegistryCard, EnterInAChangedIcoAsksOnceAndViewingOffersNoButton)
{
    firm().execute("INSERT INTO Adresar (Nazev, ICO) VALUES ('Alfa', '25348710')");
    const qint64 id = firm().lastInsertId();
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    {
        // The window lives in its own block, so it is gone before the card it refers to is
        // cancelled.
        TfrmAdrKart window(card);
        QLineEdit* ico = window.edit("ICO");
        // Counts the questions of the whole test, because the ui is not cleared here; the expected
        // numbers therefore grow from 0 to 2.
        const auto questions = [this] {
            return ui.texts(ScriptedUi::MessageKind::Confirmation).size();
        };
        QTest::keyClick(ico, Qt::Key_Return); // the stored IČO: Enter is the card's OK
        EXPECT_EQ(questions(), 0);

        ico->setText("74011227");
        // A refusal must count as an answer: the second Enter on the same number brings no further
        // question and no request.
        ui.confirmAnswers << false;
        QTest::keyClick(ico, Qt::Key_Return);
        EXPECT_TRUE(ui.saw("Načíst údaje firmy s IČO 74011227 z registru ARES?"));
        QTest::keyClick(ico, Qt::Key_Return); // asked once
        EXPECT_EQ(questions(), 1);
        EXPECT_TRUE(server.requests().isEmpty());

        // A different number may be asked about again, even after a refusal.
        ico->setText("87654326");
        ui.confirmAnswers << true;
        ui.dialogs << [](QDialog& d) {
            EXPECT_FALSE(dynamic_cast<TfrmAresPorovnani&>(d).box("Nazev")->isChecked());
            return int(QDialog::Accepted);
        };
        QTest::keyClick(ico, Qt::Key_Return);
        EXPECT_EQ(questions(), 2);
        EXPECT_EQ(server.requests().size(), 1);
        // The stored name stays because its box was not ticked, while the empty street is filled.
        EXPECT_EQ(text(window, "Nazev"), "Alfa");
        EXPECT_EQ(text(window, "Ulice"), "třída Svobody 956/31");
    }
    card.cancel();

    AddressCard viewed;
    ASSERT_EQ(viewed.open(AddressCard::Mode::View, id), 0);
    TfrmAdrKart window(viewed);
    EXPECT_FALSE(child<QPushButton>(window, "btnAres")->isEnabled());
    // Text set from code gets into the edit even while a card is only viewed. Enter then meets a
    // changed number, and the count of questions must still stay at 2.
    window.edit("ICO")->setText("87654326");
    QTest::keyClick(window.edit("ICO"), Qt::Key_Return);
    EXPECT_TRUE(ui.texts(ScriptedUi::MessageKind::Confirmation).size() == 2);
    viewed.cancel();
}

// The comparison over the card on a laptop's screen: texts whole, buttons inside.
// TARVEL_SCREENSHOTS saves it; TARVEL_SCREENSHOT_PAUSE (ms) keeps it shown for a
// screenshot of the whole screen.
TEST_F(RegistryCard, TheComparisonFitsALaptopScreenOverTheCard)
{
    AddressCard card;
    card.open(AddressCard::Mode::New);
    TfrmAdrKart window(card);
    window.edit("Nazev")->setText("Novák stavby");
    window.edit("Misto")->setText("Olomouc");
    window.edit("ICO")->setText("87654326");
    window.edit("Telefon")->setText("585 111 222");
    expectFitsLaptop(window, "address-card-ares");
    ui.dialogs << [&window](QDialog& d) {
        // Puts the dialog over the middle of the card, where the user would see it.
        d.move(window.geometry().center() - d.rect().center());
        expectFitsLaptop(d, "registry-comparison");
        // Gives 0 when the variable is missing or not a number, so an ordinary run does not wait.
        const int pause = qEnvironmentVariableIntValue("TARVEL_SCREENSHOT_PAUSE");
        if (pause > 0)
            QTest::qWait(pause);
        // Storno keeps the card as typed, which the last check confirms for the name.
        return int(QDialog::Rejected);
    };
    child<QPushButton>(window, "btnAres")->click();
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_EQ(window.edit("Nazev")->text(), "Novák stavby");
}

} // namespace
