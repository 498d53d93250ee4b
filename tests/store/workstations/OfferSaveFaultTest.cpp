// A workstation that is gone in the middle of saving an offer, new or edited:
// the process killed, or the server stopped under it. The offer is stored whole
// or not at all (an edited one stays as it was), and a workstation whose server
// went away shows the save failure message.
#include "offers/OfferCard.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "store/Numbering.h"
#include "store/PgDialect.h"
#include "store/Schema.h"
#include "tests/support/NewServerDatabase.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kItems = 100;
constexpr int kStopAtItem = 50; // the fault strikes after this many items are written
// The texts of the offer before and after the save; its items are "<text> <n>".
const QString kBefore = QStringLiteral("Původní „Žižkov“ s O'Brienem");
const QString kAfter = QStringLiteral("Změněná „Žižkov“ s O'Brienem");

QString itemText(const QString& offer, int i)
{
    return offer + QStringLiteral(" %1").arg(i + 1);
}

enum class Fault {
    KillWorkstation, // the saving process is killed (SIGKILL)
    StopServer,      // the server goes away while the process goes on
};

struct Case {
    Engine::Kind engine;
    Fault fault;
    OfferCard::Mode mode; // New or Edit
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.engine == Engine::Kind::File ? "File" : "Server") +
           (info.param.mode == OfferCard::Mode::New ? "NewOffer" : "EditedOffer") +
           (info.param.fault == Fault::KillWorkstation ? "WorkstationKilled" : "ServerStopped");
}

// A firm database on the tests' server, made as a firm's is; returns its name.
QString newServerFirm(PgTestCluster& cluster)
{
    Connection firm;
    firm.openServer(newServerDatabase(cluster));
    const QString name = firm.scalar(QStringLiteral("SELECT current_database()")).toString();
    // A commit is on the server's disk before it is confirmed, as on a firm's
    // server (the throwaway cluster confirms earlier, which a stopped server
    // would undo).
    firm.execute(QStringLiteral("ALTER DATABASE %1 SET synchronous_commit = on").arg(name));
    return name;
}

// What the saving workstation reports: save()'s result and the errors shown.
struct SaveOutcome {
    bool finished = false; // false when the process died before reporting
    int result = 0;
    QStringList errors;
};

class OfferSaveFault : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        Connection firm;
        if (GetParam().engine == Engine::Kind::File) {
            firm.open(app().firmDatabasePath(), Connection::OpenMode::Create);
        } else {
            PgTestCluster& cluster = PgTestCluster::own();
            ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
            serverDatabase = newServerFirm(cluster);
            firm.openServer(cluster.connectionString(serverDatabase));
        }
        createFirmSchema(firm);
        createNumberingSeries(firm);
        if (GetParam().mode == OfferCard::Mode::Edit) {
            firm.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, IDStav, SazDPHZakl, "
                                        "SazDPHSniz, NabZaok) VALUES ('NB00001', :P, 1, 21, 12, "
                                        "1)"),
                         {{"P", kBefore}});
            const qint64 offer = firm.lastInsertId();
            for (int i = 0; i < kItems; ++i)
                firm.execute(QStringLiteral("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, "
                                            "PocetMJ, NakCena, ProdCena, SazbaDPH) VALUES (:C, "
                                            ":O, :P, 2, 10, 15, 21)"),
                             {{"C", offer}, {"O", i + 1}, {"P", itemText(kBefore, i)}});
        }
        // Nothing of this process's connections may be open when it forks.
    }
    void TearDown() override
    {
        if (GetParam().fault == Fault::StopServer && !PgTestCluster::own().isRunning())
            PgTestCluster::own().restart();
        resetAppState();
    }

    // The workstation: opens the firm, fills a new offer with 100 items or changes
    // the header and every item of the stored one, and saves it; after
    // `kStopAtItem` items are written it tells the parent and waits for its word
    // (or for its end).
    [[noreturn]] void saveOfferInChild(int toParent, int fromParent)
    {
        ScriptedUi childUi;
        Connection& firm = db().agenda;
        int code = 0;
        QString report;
        try {
            openFirm(firm);
            firmSettings() = FirmSettings::defaults();
            firmSettings().vatBasic = 21;
            firmSettings().vatReduced = 12;
            const Connection::CompletionHook stamps = firm.completionHook();
            int written = 0;
            firm.setCompletionHook([&](const QString& sql) {
                if (stamps)
                    stamps(sql);
                if ((sql.startsWith(QLatin1String("INSERT INTO NabPolozky")) ||
                     sql.startsWith(QLatin1String("UPDATE NabPolozky"))) &&
                    ++written == kStopAtItem) {
                    char c = 'M';
                    (void)!::write(toParent, &c, 1);
                    (void)!::read(fromParent, &c, 1);
                }
            });
            Dataset& list = db().adqNabidky;
            list.setQuery(&firm, QStringLiteral("SELECT * FROM Nabidky"));
            list.open();
            list.first();
            OfferCard card;
            if (card.open(GetParam().mode) != 0)
                ::_exit(3);
            card.header().popis = kAfter;
            for (int i = 0; i < kItems; ++i) {
                const bool editing = GetParam().mode == OfferCard::Mode::Edit;
                OfferItem item = editing ? readOfferItem(card.items(), i) : OfferItem{};
                item.popis = itemText(kAfter, i);
                item.pocetMJ = 2;
                item.nakCena = 10 + i;
                item.prodCena = 15 + i;
                item.sazbaDPH = 21;
                item.poradi = i + 1;
                card.storeItem(editing ? i : -1, item);
            }
            const int saved = card.save();
            report = QString::number(saved) + QLatin1Char('\n') +
                     childUi.texts(Ui::MessageKind::Error).join(QLatin1Char('\n'));
        } catch (...) {
            code = 4;
        }
        const QByteArray bytes = report.toUtf8();
        (void)!::write(toParent, bytes.constData(), size_t(bytes.size()));
        ::_exit(code); // no destructor of the parent's objects runs here
    }

    // Runs the workstation and strikes when it is halfway through the items.
    SaveOutcome saveWithFault()
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            saveOfferInChild(up[1], down[0]);
        }
        ::close(up[1]);
        ::close(down[0]);
        SaveOutcome outcome;
        char c = 0;
        if (::read(up[0], &c, 1) == 1 && c == 'M') {
            if (GetParam().fault == Fault::KillWorkstation) {
                ::kill(pid, SIGKILL);
            } else {
                PgTestCluster::own().stop();
                (void)!::write(down[1], &c, 1);
            }
        }
        QByteArray bytes;
        char buffer[512];
        for (ssize_t n; (n = ::read(up[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(up[0]);
        ::close(down[1]);
        if (c == 'M' && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !bytes.isEmpty()) {
            QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
            outcome.finished = true;
            outcome.result = lines.takeFirst().toInt();
            lines.removeAll(QString());
            outcome.errors = lines;
        }
        if (GetParam().fault == Fault::StopServer) {
            EXPECT_TRUE(PgTestCluster::own().restart())
                << PgTestCluster::own().error().toStdString();
        }
        return outcome;
    }

    // Opens the firm (a stopped server starts again on another port).
    void openFirm(Connection& firm) const
    {
        if (GetParam().engine == Engine::Kind::File)
            firm.open(app().firmDatabasePath());
        else
            firm.openServer(PgTestCluster::own().connectionString(serverDatabase));
    }

    TempFolder tmp;
    QString serverDatabase;
};

TEST_P(OfferSaveFault, OfferIsWholeOrAbsentAndTheUserIsTold)
{
    const SaveOutcome outcome = saveWithFault();
    if (GetParam().fault == Fault::StopServer) {
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, -1);
        // The items' step fails first; an edited offer's links step reports too.
        ASSERT_FALSE(outcome.errors.isEmpty());
        EXPECT_EQ(outcome.errors.first(), saveFailedMessage(QStringLiteral("NabPolozky")));
    } else {
        EXPECT_FALSE(outcome.finished); // killed before it could answer
    }

    Connection firm;
    openFirm(firm);
    // Each stored offer has its 100 items, all of the same save as its header.
    const Dataset offers = firm.query(QStringLiteral("SELECT ID, Popis FROM Nabidky"));
    for (int r = 0; r < offers.rowCount(); ++r) {
        const QString header = offers.text(r, QStringLiteral("Popis"));
        const Dataset items = firm.query(
            QStringLiteral("SELECT Popis FROM NabPolozky WHERE CisloNab = :C ORDER BY Poradi"),
            {{"C", offers.integer(r, QStringLiteral("ID"))}});
        QStringList expected, stored;
        for (int i = 0; i < kItems; ++i)
            expected << itemText(header, i);
        for (int i = 0; i < items.rowCount(); ++i)
            stored << items.text(i, QStringLiteral("Popis"));
        EXPECT_EQ(stored, expected) << "offer stored half";
    }
    if (GetParam().mode == OfferCard::Mode::Edit) {
        EXPECT_EQ(offers.rowCount(), 1);
    }
    EXPECT_EQ(firm.scalar(QStringLiteral("SELECT count(*) FROM NabPolozky WHERE CisloNab NOT IN "
                                         "(SELECT ID FROM Nabidky)"))
                  .toInt(),
              0);
    EXPECT_LE(offers.rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OfferSaveFault,
    ::testing::Values(Case{Engine::Kind::File, Fault::KillWorkstation, OfferCard::Mode::New},
                      Case{Engine::Kind::File, Fault::KillWorkstation, OfferCard::Mode::Edit},
                      Case{Engine::Kind::Server, Fault::KillWorkstation, OfferCard::Mode::New},
                      Case{Engine::Kind::Server, Fault::StopServer, OfferCard::Mode::New},
                      Case{Engine::Kind::Server, Fault::StopServer, OfferCard::Mode::Edit}),
    caseName);

} // namespace
