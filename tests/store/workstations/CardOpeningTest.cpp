// A card opened on a record that another workstation holds: while the user reads
// "the record is in use", the other workstation saves and lets the record go.
// The card shows the record as it is after that save: a card reads its record
// only once its lock is decided, so that a card that takes the lock never saves
// values older than the last save of the workstation that held it before.
#include "addressbook/AddressCard.h"
#include "offers/OfferCard.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "store/Locks.h"
#include "store/PgDialect.h"
#include "store/Schema.h"
#include "tests/support/NewServerDatabase.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Card { Address, Offer };

struct Case {
    Engine::Kind engine;
    Card card;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.engine == Engine::Kind::File ? "File" : "Server") +
           (info.param.card == Card::Address ? "AddressCard" : "OfferCard");
}

const QString kBefore = QStringLiteral("Původní „text“ O'Briena");
const QString kSaved = QStringLiteral("Uložený „text“ O'Briena");

// The address card of address 1 or the offer card of the offer list's first row,
// opened for editing; its text is the address's note or the offer's description.
struct OpenCard {
    std::unique_ptr<AddressCard> address;
    std::unique_ptr<OfferCard> offer;

    int open(Card card)
    {
        if (card == Card::Address) {
            address = std::make_unique<AddressCard>();
            return address->open(AddressCard::Mode::Edit, 1);
        }
        Dataset& list = db().adqNabidky;
        list.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
        list.open();
        list.first();
        offer = std::make_unique<OfferCard>();
        return offer->open(OfferCard::Mode::Edit);
    }
    bool canSave() const { return address ? address->canSave() : offer->canSave(); }
    QString text() const
    {
        return address ? address->value(QStringLiteral("Poznamka")) : offer->header().popis;
    }
    int save(const QString& text)
    {
        if (address) {
            address->setValue(QStringLiteral("Poznamka"), text);
            return address->save();
        }
        offer->header().popis = text;
        return offer->save();
    }
    void close()
    {
        if (address)
            address->cancel();
        else
            offer->close(true);
    }
};

class CardOpening : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        firmSettings() = FirmSettings::defaults();
        Connection firm;
        if (GetParam().engine == Engine::Kind::File) {
            target = app().firmDatabasePath();
            firm.open(target, Connection::OpenMode::Create);
        } else {
            PgTestCluster& cluster = PgTestCluster::shared();
            ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
            target = newServerDatabase(cluster);
            firm.openServer(target);
        }
        createFirmSchema(firm);
        firm.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Poznamka) VALUES ('Elektro "
                                    "Novák', :P)"),
                     {{"P", kBefore}});
        firm.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, IDStav, SazDPHZakl, "
                                    "SazDPHSniz, NabZaok) VALUES ('NB00001', :P, 1, 21, 12, 1)"),
                     {{"P", kBefore}});
        // Nothing of this process's connections is open when it forks.
    }
    void TearDown() override
    {
        db().adqNabidky.close();
        db().agenda.close();
        resetAppState();
    }

    void openFirm()
    {
        if (GetParam().engine == Engine::Kind::File)
            db().agenda.open(target);
        else
            db().agenda.openServer(target);
    }

    TempFolder tmp;
    QString target; // the firm's file or connection string
};

TEST_P(CardOpening, AHeldRecordOpensReadOnlyWithWhatTheHolderSavedMeanwhile)
{
    // The other workstation: opens the card (taking the lock), tells the parent,
    // and on the parent's word saves and closes the card.
    int up[2], down[2];
    ASSERT_EQ(::pipe(up), 0);
    ASSERT_EQ(::pipe(down), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(up[0]);
        ::close(down[1]);
        ScriptedUi childUi;
        char c = 'F';
        try {
            openFirm();
            OpenCard card;
            if (card.open(GetParam().card) == 0 && card.canSave()) {
                c = 'T';
                (void)!::write(up[1], &c, 1);
                (void)!::read(down[0], &c, 1);
                c = card.save(kSaved) == 0 ? 'S' : 'F';
                card.close();
            }
        } catch (...) {
            c = 'F';
        }
        (void)!::write(up[1], &c, 1);
        ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    char c = 0;
    ASSERT_EQ(::read(up[0], &c, 1), 1);
    ASSERT_EQ(c, 'T');

    ScriptedUi ui;
    char saved = 0;
    ui.onMessage = [&](const ScriptedUi::Message& m) {
        if (m.text != QString::fromUtf8(kRecordInUse))
            return;
        (void)!::write(down[1], "s", 1); // the other user saves while this one reads
        (void)!::read(up[0], &saved, 1);
    };
    openFirm();
    OpenCard card;
    ASSERT_EQ(card.open(GetParam().card), 0);
    ::waitpid(pid, nullptr, 0);
    ::close(up[0]);
    ::close(down[1]);
    EXPECT_EQ(saved, 'S');
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(kRecordInUse)});
    EXPECT_FALSE(card.canSave());
    EXPECT_EQ(card.text().toStdString(), kSaved.toStdString());
    card.close();
}

INSTANTIATE_TEST_SUITE_P(BothEngines, CardOpening,
                         ::testing::Values(Case{Engine::Kind::File, Card::Address},
                                           Case{Engine::Kind::File, Card::Offer},
                                           Case{Engine::Kind::Server, Card::Address},
                                           Case{Engine::Kind::Server, Card::Offer}),
                         caseName);

} // namespace
