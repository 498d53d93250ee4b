// Ten workstations working at once on one firm, first with the firm's database
// file in a local data folder, then with the same firm on a PostgreSQL server,
// side by side in one run.
//
// The parent prepares the firm twice with the same content (the whole schema, a
// generated price list, addresses, the offers' numbering series; the server
// firm on a throwaway cluster of its own, made as a firm's database is made),
// then starts ten child processes of itself on each. Every child opens the firm
// as the program does (db().agenda, db().global) and loops over a mix of the
// program's own routines for the given time:
//
//   lists    the price list (PriceListNavigation) and the address list open
//   item     an item card: record lock, ItemCard load, change, save, release
//   address  an address card: AddressCard open (takes the lock), change, save
//   number   a document number taken from the offers' series (TakeDocumentNumber)
//   offer    a new offer of 100 price-list items saved through OfferCard
//
// Cards are edited on a small set of "hot" records, so that workstations meet on
// the same records. Each card save adds 1 to a counter in the record's Poznamka.
// The checks, printed and turned into the exit code:
//   - no lost update: the counters add up to the saves the children counted;
//   - no duplicate number: the numbers taken and the offers' numbers are unique;
//   - no card saved over another workstation's lock: a child that holds the
//     record lock marks the record in a witness folder (a file created only when
//     absent); finding the mark already there counts an overlap;
//   - every saved offer whole: 100 items each.
//
// Options (before Google Benchmark's own): --seconds=N (60), --workers=N (10),
// --items=N (5000), --addresses=N (500).
#include "addressbook/AddressCard.h"
#include "addressbook/AddressList.h"
#include "bench/BenchSupport.h"
#include "bench/GeneratedPriceList.h"
#include "offers/ItemPricing.h"
#include "offers/OfferCard.h"
#include "pricelist/ItemCard.h"
#include "pricelist/PriceListNavigation.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DatabaseCopy.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/FirmSettings.h"
#include "store/Locks.h"
#include "store/Numbering.h"
#include "store/PgDialect.h"
#include "store/RecordLock.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "tests/support/PgTestCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

const QString kFirm = QStringLiteral("BENCH");
constexpr int kOfferItems = 100;
constexpr int kHotRecords = 16; // cards are edited on the first 16 items and addresses

struct Options {
    int seconds = 60;
    int workers = 10;
    int items = 5000;
    int addresses = 500;
};
Options g_options;

enum Kind { Lists, ItemCardEdit, AddressCardEdit, Number, Offer, KindCount };
const std::array<const char*, KindCount> kKindNames = {"lists", "item", "address", "number",
                                                       "offer"};
// How often each kind is drawn (of 100).
const std::array<int, KindCount> kKindWeights = {15, 25, 25, 25, 10};

// ---------------------------------------------------------------- the firm

void fillFirm(Connection& firm)
{
    createFirmSchema(firm);
    FirmSettings settings = FirmSettings::defaults();
    settings.vatBasic = 21;
    settings.vatReduced = 12;
    writeFirmSettings(firm, settings);
    bench::fillGeneratedPriceList(firm, g_options.items);
    Transaction fill(firm);
    for (int sheet = 1; sheet <= 3; ++sheet)
        firm.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:N, :P)"),
                     {{"N", QStringLiteral("Sklad %1").arg(sheet)}, {"P", sheet}});
    for (int group = 1; group <= 40; ++group)
        firm.execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES "
                                    "(:S, :N, :K, :Z)"),
                     {{"S", 1 + (group - 1) % 3},
                      {"N", QStringLiteral("Skupina č. %1").arg(group)},
                      {"K", QStringLiteral("S%1").arg(group)},
                      {"Z", group <= 3}});
    for (int i = 0; i < g_options.addresses; ++i)
        firm.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, ICO, "
                                    "Telefon, Email, CenHladina) VALUES (:N, :U, :P, :M, :I, :T, "
                                    ":E, :H)"),
                     {{"N", QStringLiteral("Odběratel „%1“ s.r.o.").arg(i)},
                      {"U", QStringLiteral("Dlouhá %1").arg(i)},
                      {"P", QStringLiteral("110 00")},
                      {"M", QStringLiteral("Praha")},
                      {"I", QStringLiteral("%1").arg(10000000 + i)},
                      {"T", QStringLiteral("+420 600 000 %1").arg(i % 1000)},
                      {"E", QStringLiteral("odberatel%1@example.cz").arg(i)},
                      {"H", i % 4 == 0 ? QStringLiteral("VO") : QString()}});
    fill.commit();
    createNumberingSeries(firm);
}

// ---------------------------------------------------------------- a workstation

// Shows nothing; counts the errors and keeps the first texts.
class CountingUi : public bench::SilentUi {
public:
    void error(const QString& text) override
    {
        ++errors;
        if (texts.size() < 5)
            texts.append(text);
    }
    int errors = 0;
    QStringList texts;
};

// The mark a workstation sets on a record while it holds the record's lock.
class Witness {
public:
    Witness(const QString& folder, const char* kind, qint64 id)
        : m_file(folder + QLatin1String(kind) + QString::number(id))
    {
        m_owned = m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    ~Witness()
    {
        if (m_owned) {
            m_file.close();
            m_file.remove();
        }
    }
    // False when another workstation's mark was there: it held the lock too.
    bool owned() const { return m_owned; }

private:
    QFile m_file;
    bool m_owned = false;
};

QString addCounter(const QString& text)
{
    return QString::number(text.toLongLong() + 1);
}

struct Workstation {
    QString witnessFolder;
    QRandomGenerator rng;
    CountingUi ui;
    std::array<qint64, KindCount> ops{};
    qint64 held = 0, overlaps = 0, itemSaves = 0, addressSaves = 0;
    qint64 elapsedMs = 0; // the loop's own time, without start-up
    QStringList numbers, offers;
    Dataset priceList; // the rows the offers' items are taken from
    std::vector<qint64> itemIds, addressIds;

    void openLists()
    {
        PriceListNavigation& navigation = priceListNavigation();
        navigation.Open();
        if (!navigation.isLoaded())
            navigation.LoadActiveSheet();
        navigation.Close(true);
        addressList().open();
        db().adqAdresar.close();
    }

    void editItem()
    {
        const qint64 id = itemIds[rng.bounded(int(itemIds.size()))];
        RecordLock lock;
        switch (lock.open(QString::fromLatin1(LockPart::Zasoby), id)) {
        case RecordLock::Result::Failed:
            ++ui.errors;
            return;
        case RecordLock::Result::Held:
            ++held; // the card opens read-only; nothing is saved
            return;
        case RecordLock::Result::Taken:
            break;
        }
        const Witness witness(witnessFolder, "Z", id);
        if (!witness.owned())
            ++overlaps;
        ItemCard card;
        card.reset();
        if (card.load(id) != 0)
            return;
        card.poznamka = addCounter(card.poznamka);
        card.setPurchasePrice(card.purchasePrice() + 1);
        if (card.save(false) >= 0)
            ++itemSaves;
    }

    void editAddress()
    {
        const qint64 id = addressIds[rng.bounded(int(addressIds.size()))];
        AddressCard card;
        if (card.open(AddressCard::Mode::Edit, id) != 0)
            return;
        if (!card.holdsLock()) {
            ++held;
            return;
        }
        {
            // The mark covers the card from its lock to the save, which lets the lock
            // go as it ends (the save's own write is checked by the counters).
            const Witness witness(witnessFolder, "A", id);
            if (!witness.owned())
                ++overlaps;
            card.setValue(QStringLiteral("Poznamka"),
                          addCounter(card.value(QStringLiteral("Poznamka"))));
            card.setValue(QStringLiteral("Telefon"),
                          QStringLiteral("+420 %1").arg(rng.bounded(100000000, 999999999)));
        }
        if (card.save() == 0)
            ++addressSaves;
        card.cancel();
    }

    void takeNumber()
    {
        const DocumentNumber number = TakeDocumentNumber(QStringLiteral("NB"));
        if (number.found)
            numbers.append(number.text);
        else
            ++ui.errors;
    }

    void saveOffer()
    {
        OfferCard card;
        if (card.open(OfferCard::Mode::New) != 0)
            return;
        card.linkAddress(addressIds[rng.bounded(int(addressIds.size()))]);
        for (int i = 0; i < kOfferItems; ++i) {
            const int row = rng.bounded(priceList.rowCount());
            card.storeItem(
                -1, NewOfferItemFromPriceList(db().agenda, priceList, row, card.effectiveLevel()));
        }
        if (card.save() == 0)
            offers.append(card.header().doklad);
        card.close(true);
    }

    void run(int seconds)
    {
        auto hot = [](const QString& table, std::vector<qint64>& into) {
            const Dataset ids =
                db().agenda.query(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(table));
            for (int r = 0; r < qMin(kHotRecords, ids.rowCount()); ++r)
                into.push_back(ids.integer(r, QStringLiteral("ID")));
        };
        hot(QStringLiteral("Zasoby"), itemIds);
        hot(QStringLiteral("Adresar"), addressIds);
        priceList = db().agenda.query(QStringLiteral("SELECT * FROM Zasoby"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(seconds) * 1000) {
            int draw = rng.bounded(100);
            int kind = 0;
            while (draw >= kKindWeights[size_t(kind)])
                draw -= kKindWeights[size_t(kind++)];
            try {
                switch (Kind(kind)) {
                case Lists:
                    openLists();
                    break;
                case ItemCardEdit:
                    editItem();
                    break;
                case AddressCardEdit:
                    editAddress();
                    break;
                case Number:
                    takeNumber();
                    break;
                case Offer:
                    saveOffer();
                    break;
                case KindCount:
                    break;
                }
                ++ops[size_t(kind)];
            } catch (const DbError& e) {
                ui.error(e.message());
            }
        }
        elapsedMs = clock.elapsed();
    }

    void report(QTextStream& out) const
    {
        for (int k = 0; k < KindCount; ++k)
            out << "ops " << kKindNames[size_t(k)] << ' ' << ops[size_t(k)] << '\n';
        out << "held " << held << "\noverlaps " << overlaps << "\nitemSaves " << itemSaves
            << "\naddressSaves " << addressSaves << "\nelapsedMs " << elapsedMs << "\nerrors "
            << ui.errors << '\n';
        for (const QString& t : ui.texts)
            out << "errorText " << QString(t).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
        for (const QString& n : numbers)
            out << "number " << n << '\n';
        for (const QString& n : offers)
            out << "offer " << n << '\n';
    }
};

// A child: --child <file|server> <firm> <global> <data folder> <seconds> <seed>
int runChild(const QStringList& args)
{
    const bool server = args.at(2) == QLatin1String("server");
    Workstation ws;
    ws.rng.seed(args.at(7).toUInt());
    setUi(&ws.ui);
    AppState& s = app();
    s.dataFolder = args.at(5);
    s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
    s.currentFirm = kFirm;
    s.userNumber = 1;
    s.userName = QStringLiteral("Pracovní stanice %1").arg(args.at(7));
    ws.witnessFolder = s.dataFolder + QStringLiteral("witness/");
    try {
        if (server) {
            db().agenda.openServer(args.at(3));
            db().global.openServer(args.at(4));
        } else {
            db().agenda.open(args.at(3));
            db().global.open(args.at(4));
        }
        LoadSettings();
        ws.run(args.at(6).toInt());
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    QTextStream out(stdout);
    ws.report(out);
    out.flush();
    db().closeAll();
    return 0;
}

// ---------------------------------------------------------------- the parent

struct Outcome {
    std::array<qint64, KindCount> ops{};
    qint64 held = 0, overlaps = 0, itemSaves = 0, addressSaves = 0, errors = 0;
    QStringList numbers, offers, errorTexts;
    int failedChildren = 0;
    double seconds = 0;
    // The checks.
    qint64 itemCounters = 0, addressCounters = 0, storedOffers = 0, brokenOffers = 0,
           duplicateNumbers = 0;
    qint64 total() const
    {
        qint64 t = 0;
        for (qint64 n : ops)
            t += n;
        return t;
    }
    bool sound() const
    {
        return failedChildren == 0 && overlaps == 0 && itemCounters == itemSaves &&
               addressCounters == addressSaves && duplicateNumbers == 0 && brokenOffers == 0 &&
               storedOffers == offers.size();
    }
};

void readChild(QProcess& child, Outcome& o)
{
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        ++o.failedChildren;
        std::fprintf(stderr, "workstation failed: %s\n", child.readAllStandardError().constData());
    }
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    for (const QString& line : lines) {
        const QString key = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (key == QLatin1String("ops")) {
            for (int k = 0; k < KindCount; ++k)
                if (rest.section(' ', 0, 0) == QLatin1String(kKindNames[size_t(k)]))
                    o.ops[size_t(k)] += rest.section(' ', 1).toLongLong();
        } else if (key == QLatin1String("held")) {
            o.held += rest.toLongLong();
        } else if (key == QLatin1String("overlaps")) {
            o.overlaps += rest.toLongLong();
        } else if (key == QLatin1String("itemSaves")) {
            o.itemSaves += rest.toLongLong();
        } else if (key == QLatin1String("addressSaves")) {
            o.addressSaves += rest.toLongLong();
        } else if (key == QLatin1String("elapsedMs")) {
            o.seconds += rest.toDouble() / 1000.0 / g_options.workers; // the mean
        } else if (key == QLatin1String("errors")) {
            o.errors += rest.toLongLong();
        } else if (key == QLatin1String("errorText")) {
            if (o.errorTexts.size() < 5)
                o.errorTexts.append(rest);
        } else if (key == QLatin1String("number")) {
            o.numbers.append(rest);
        } else if (key == QLatin1String("offer")) {
            o.offers.append(rest);
        }
    }
}

qint64 counterSum(Connection& firm, const QString& table)
{
    qint64 sum = 0;
    const Dataset rows = firm.query(QStringLiteral("SELECT Poznamka FROM %1").arg(table));
    for (int r = 0; r < rows.rowCount(); ++r)
        sum += rows.text(r, QStringLiteral("Poznamka")).toLongLong();
    return sum;
}

// After the run: the counters, the numbers and the offers as stored.
void check(Connection& firm, Outcome& o)
{
    o.itemCounters = counterSum(firm, QStringLiteral("Zasoby"));
    o.addressCounters = counterSum(firm, QStringLiteral("Adresar"));
    const Dataset offers = firm.query(
        QStringLiteral("SELECT Nabidky.ID, Nabidky.Doklad, (SELECT count(*) FROM NabPolozky WHERE "
                       "NabPolozky.CisloNab = Nabidky.ID) AS Pocet FROM Nabidky"));
    o.storedOffers = offers.rowCount();
    QSet<QString> seen;
    for (const QString& n : o.numbers)
        if (seen.contains(n))
            ++o.duplicateNumbers;
        else
            seen.insert(n);
    for (int r = 0; r < offers.rowCount(); ++r) {
        if (offers.integer(r, QStringLiteral("Pocet")) != kOfferItems)
            ++o.brokenOffers;
        const QString doklad = offers.text(r, QStringLiteral("Doklad"));
        if (seen.contains(doklad))
            ++o.duplicateNumbers;
        seen.insert(doklad);
    }
}

struct Firm {
    QString kind; // "file" or "server"
    QString firm, global;
};

Outcome runWorkstations(const Firm& f, const QString& dataFolder, Connection& checkConnection)
{
    QDir(dataFolder).mkpath(QStringLiteral("witness"));
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < g_options.workers; ++i) {
        auto child = std::make_unique<QProcess>();
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--child"), f.kind, f.firm, f.global, dataFolder,
                      QString::number(g_options.seconds), QString::number(i + 1)});
        children.push_back(std::move(child));
    }
    Outcome o;
    for (auto& child : children) {
        child->waitForFinished(-1);
        readChild(*child, o);
    }
    check(checkConnection, o);
    return o;
}

class Firms {
public:
    static Firms& instance()
    {
        static Firms firms;
        return firms;
    }
    QTemporaryDir dir;
    PgTestCluster cluster;
    Firm file, server;
    Connection fileCheck{QStringLiteral("fileCheck")}, serverCheck{QStringLiteral("serverCheck")};
    std::optional<Outcome> fileOutcome, serverOutcome;

    QString fileDataFolder() const { return dir.path() + QStringLiteral("/file/"); }
    QString serverDataFolder() const { return dir.path() + QStringLiteral("/server/"); }

private:
    Firms()
    {
        for (const QString& folder : {fileDataFolder(), serverDataFolder()})
            QDir().mkpath(folder + QStringLiteral("LOCK"));
        file = {QStringLiteral("file"), fileDataFolder() + kFirm + QStringLiteral(".MDB"),
                fileDataFolder() + QStringLiteral("Global.MDB")};
        {
            Connection global;
            global.open(file.global, Connection::OpenMode::Create);
            createGlobalSchema(global);
            Connection firm;
            firm.open(file.firm, Connection::OpenMode::Create);
            fillFirm(firm);
        }
        // The server commits as durably as the file engine does.
        if (!cluster.isRunning() || !cluster.makeDurable()) {
            std::fprintf(stderr, "%s\n", qPrintable(cluster.error()));
            std::abort();
        }
        server = {QStringLiteral("server"), newDatabase(QStringLiteral("bench")),
                  newDatabase(QStringLiteral("global"))};
        {
            Connection global;
            global.openServer(server.global);
            createGlobalSchema(global);
            Connection firm;
            firm.openServer(server.firm);
            fillFirm(firm);
            firm.execute(QStringLiteral("VACUUM ANALYZE"));
        }
        fileCheck.open(file.firm);
        serverCheck.openServer(server.firm);
    }

    // A firm's database: ICU with the Czech locale, the program's collations,
    // domains and functions.
    QString newDatabase(const QString& name)
    {
        EnsureServerDatabase(cluster.connectionString(name));
        Connection db;
        db.openServer(cluster.connectionString(name));
        for (const QString& statement : pgDatabaseSetup())
            db.execute(statement);
        return cluster.connectionString(name);
    }
};

void publish(benchmark::State& state, const Outcome& o)
{
    state.SetIterationTime(o.seconds);
    state.counters["ops/s"] = double(o.total()) / o.seconds;
    for (int k = 0; k < KindCount; ++k)
        state.counters[kKindNames[size_t(k)]] = double(o.ops[size_t(k)]) / o.seconds;
    state.counters["errors"] = double(o.errors);
    if (!o.sound())
        state.SkipWithError("a check failed (see the table)");
}

void BM_TenWorkstations_File(benchmark::State& state)
{
    Firms& f = Firms::instance();
    for (auto _ : state) {
        f.fileOutcome = runWorkstations(f.file, f.fileDataFolder(), f.fileCheck);
        publish(state, *f.fileOutcome);
    }
}

void BM_TenWorkstations_Server(benchmark::State& state)
{
    Firms& f = Firms::instance();
    for (auto _ : state) {
        f.serverOutcome = runWorkstations(f.server, f.serverDataFolder(), f.serverCheck);
        publish(state, *f.serverOutcome);
    }
}

QString rate(qint64 count, double seconds)
{
    return QString::number(double(count) / seconds, 'f', 1);
}

// The table of both runs and the checks; true when every check holds.
bool printTable(const Outcome& file, const Outcome& server)
{
    QTextStream out(stdout);
    auto row = [&](const QString& name, const QString& a, const QString& b, const QString& c) {
        out << name.leftJustified(28) << a.rightJustified(12) << b.rightJustified(12)
            << c.rightJustified(14) << '\n';
    };
    out << "\n"
        << g_options.workers << " workstations, " << g_options.seconds
        << " s each, operations per second\n";
    row(QStringLiteral("kind"), QStringLiteral("file"), QStringLiteral("server"),
        QStringLiteral("server/file"));
    auto ratio = [](double a, double b) {
        return a > 0 ? QString::number(b / a, 'f', 2) : QStringLiteral("-");
    };
    for (int k = 0; k < KindCount; ++k) {
        const size_t i = size_t(k);
        row(QString::fromLatin1(kKindNames[i]), rate(file.ops[i], file.seconds),
            rate(server.ops[i], server.seconds),
            ratio(file.ops[i] / file.seconds, server.ops[i] / server.seconds));
    }
    row(QStringLiteral("total"), rate(file.total(), file.seconds),
        rate(server.total(), server.seconds),
        ratio(file.total() / file.seconds, server.total() / server.seconds));
    out << "\nchecks\n";
    auto counts = [&](const QString& name, qint64 a, qint64 b) {
        row(name, QString::number(a), QString::number(b), QString());
    };
    counts(QStringLiteral("item saves"), file.itemSaves, server.itemSaves);
    counts(QStringLiteral("item counters"), file.itemCounters, server.itemCounters);
    counts(QStringLiteral("address saves"), file.addressSaves, server.addressSaves);
    counts(QStringLiteral("address counters"), file.addressCounters, server.addressCounters);
    counts(QStringLiteral("cards opened read-only"), file.held, server.held);
    counts(QStringLiteral("saves over another's lock"), file.overlaps, server.overlaps);
    counts(QStringLiteral("numbers taken"), file.numbers.size() + file.offers.size(),
           server.numbers.size() + server.offers.size());
    counts(QStringLiteral("duplicate numbers"), file.duplicateNumbers, server.duplicateNumbers);
    counts(QStringLiteral("offers saved"), file.offers.size(), server.offers.size());
    counts(QStringLiteral("offers stored"), file.storedOffers, server.storedOffers);
    counts(QStringLiteral("offers not whole"), file.brokenOffers, server.brokenOffers);
    counts(QStringLiteral("errors shown"), file.errors, server.errors);
    counts(QStringLiteral("workstations failed"), file.failedChildren, server.failedChildren);
    for (const auto& [name, o] : {std::pair{"file", &file}, std::pair{"server", &server}})
        for (const QString& t : o->errorTexts)
            out << name << " error: " << t << '\n';
    const bool sound = file.sound() && server.sound();
    out << (sound ? "all checks hold\n" : "A CHECK FAILED\n");
    return sound;
}

bool takeOption(const QString& arg, const char* name, int& value)
{
    const QString prefix = QStringLiteral("--%1=").arg(QLatin1String(name));
    if (!arg.startsWith(prefix))
        return false;
    value = qMax(1, arg.mid(prefix.size()).toInt());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() >= 8 && args.at(1) == QLatin1String("--child"))
        return runChild(args);

    // Our options out of argv before Google Benchmark reads it.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!takeOption(arg, "seconds", g_options.seconds) &&
            !takeOption(arg, "workers", g_options.workers) &&
            !takeOption(arg, "items", g_options.items) &&
            !takeOption(arg, "addresses", g_options.addresses))
            argv[kept++] = argv[i];
    }
    argc = kept;
    bench::SilentUi silent;
    setUi(&silent);
    benchmark::Initialize(&argc, argv);
    Firms::instance();
    benchmark::RegisterBenchmark("BM_TenWorkstations_File", BM_TenWorkstations_File)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_TenWorkstations_Server", BM_TenWorkstations_Server)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Firms& f = Firms::instance();
    if (!f.fileOutcome || !f.serverOutcome)
        return 1;
    return printTable(*f.fileOutcome, *f.serverOutcome) ? 0 : 1;
}
