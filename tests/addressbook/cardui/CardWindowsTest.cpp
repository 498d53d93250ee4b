#include "../card/CardFixture.h"

#include "addressbook/ui/AddressCardWindow.h"
#include "addressbook/ui/TfrmAdrKart.h"
#include "addressbook/ui/TfrmKontakt.h"
#include "addressbook/ui/TfrmOdkaz.h"

#include "store/DatasetModel.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
} // namespace

using CardWindows = CardFixture;

TEST_F(CardWindows, EditAddressCardSavesWhatTheWindowEditedAndCancelWritesNothing)
{
    const qint64 id = addAddress("Alfa");
    addContact(id, "Novák", true);
    ui.dialogs << [](QDialog& d) {
        auto& card = static_cast<TfrmAdrKart&>(d);
        EXPECT_FALSE(child<QPushButton>(d, "btnOK")->isHidden());
        EXPECT_TRUE(child<QPushButton>(d, "btnOpravitKont")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(d, "btnOpravitDoc")->isEnabled());
        card.edit("Nazev")->setText("Beta");
        card.edit("Zprava")->setText("Volat předem");
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(EditAddressCardOf(id, CardMode::Edit), 0);
    EXPECT_EQ(rows("SELECT Nazev, Zprava FROM Adresar"), QStringList{"Beta|Volat předem"});

    ui.dialogs << [](QDialog& d) {
        static_cast<TfrmAdrKart&>(d).edit("Nazev")->setText("Gama");
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(EditAddressCardOf(id, CardMode::Edit), 0);
    EXPECT_EQ(rows("SELECT Nazev FROM Adresar"), QStringList{"Beta"});
}

TEST_F(CardWindows, ATitleClickSortsTheDocumentsAndMovesTheColumnFirst)
{
    const qint64 id = addAddress("Alfa");
    addLink(id, "B", "/x/a.pdf");
    addLink(id, "A", "/x/b.pdf");
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    TfrmAdrKart window(card);
    auto* grid = window.findChild<QTableView*>("grDokumenty");
    auto* model = static_cast<DatasetModel*>(grid->model());
    EXPECT_EQ(card.documents().text(0, "Popis"), "A"); // ordered by description
    window.sortGrid(grid, model, 2, 1);                // "Odkaz na soubor" is not sortable
    EXPECT_EQ(card.documents().text(0, "Popis"), "A");
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(2), 2);
    card.documents().sortBy("File");
    model->reset();
    ASSERT_EQ(card.documents().text(0, "Popis"), "B");
    window.sortGrid(grid, model, 1, 1); // back to the description, which stays after the icon
    EXPECT_EQ(card.documents().text(0, "Popis"), "A");
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(1), 1);
}

TEST_F(CardWindows, ViewingShowsTheCaptionAndNoOK)
{
    const qint64 id = addAddress("Alfa");
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::View, id), 0);
    TfrmAdrKart window(card);
    EXPECT_EQ(window.windowTitle(), "Karta adresy - prohlížení");
    EXPECT_TRUE(child<QPushButton>(window, "btnOK")->isHidden());
    EXPECT_FALSE(child<QPushButton>(window, "btnOK")->isEnabled());
}

TEST_F(CardWindows, CardCommandsGoThroughTheirDialogsAndTheShell)
{
    AddressCard card;
    card.open(AddressCard::Mode::New);
    TfrmAdrKart window(card);
    window.accept(); // no name yet
    EXPECT_TRUE(ui.saw("Musíte vyplnit název adresy."));
    EXPECT_NE(window.result(), QDialog::Accepted);

    ui.dialogs << [](QDialog& d) {
        auto* primary = child<QCheckBox>(d, "chckZobrazit");
        EXPECT_TRUE(primary->isChecked()); // the first contact starts primary
        child<QLineEdit>(d, "edtPrijmeni")->setText("Svoboda");
        d.accept();
        return d.result();
    };
    window.addContact();
    ASSERT_EQ(card.contacts().rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>(window, "btnVyjmoutKont")->isEnabled());
    ui.confirmAnswers << true;
    window.removeContact();
    EXPECT_EQ(card.contacts().rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(window, "btnVyjmoutKont")->isEnabled());

    window.edit("Email")->setText("obchod@firma.cz");
    window.edit("WWW")->setText("www.firma.cz");
    child<QPushButton>(window, "btnGoEmail")->click();
    child<QPushButton>(window, "btnGoWWW")->click();
    EXPECT_EQ(ui.openedUrls, (QStringList{"mailto:obchod@firma.cz", "http://www.firma.cz"}));
}

TEST_F(CardWindows, ContactDialogNeedsASurname)
{
    TfrmKontakt dialog({{"Jmeno", "Jan"}, {"TitulPred", "Ing."}});
    dialog.accept();
    EXPECT_TRUE(ui.saw("Musíte vyplnit alespoň Příjmení."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    child<QLineEdit>(dialog, "edtPrijmeni")->setText("Dvořák");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.values().value("TitulPred").toString(), "Ing.");
    EXPECT_EQ(dialog.values().value("Prijmeni").toString(), "Dvořák");
}

TEST_F(CardWindows, LinkDialogProposesTheNameAndShowsTheSharedFolder)
{
    const QString file = writeFile(tmp.file("docs/report.final.pdf"));
    TfrmOdkaz adding(1, 4, CardMode::New, QString(), QString());
    ui.fileAnswers << file;
    adding.chooseFile();
    EXPECT_EQ(adding.popis(), "report.final");
    EXPECT_EQ(adding.link(), file);
    EXPECT_EQ(TfrmOdkaz::lastFolder(), tmp.file("docs/"));
    adding.accept();
    EXPECT_EQ(adding.result(), QDialog::Accepted);

    TfrmOdkaz editing(2, 9, CardMode::Edit, "Nabídka", "%SDILENA_SLOZKA%n.pdf");
    EXPECT_EQ(editing.windowTitle(), "Opravit odkaz na dokument");
    EXPECT_TRUE(child<QCheckBox>(editing, "chckZkopirovat")->isHidden());
    EXPECT_FALSE(child<QPushButton>(editing, "btnVyberSoubor")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(editing, "edtSdilenySoubor")->text(), documentFolder(2, 9));
    ui.confirmAnswers << false; // the file is not in the offer's folder: keep editing
    editing.accept();
    EXPECT_NE(editing.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.sawContaining(documentFolder(2, 9) + "n.pdf není platný"));
}
