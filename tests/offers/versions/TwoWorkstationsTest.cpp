// Two workstations make a new version of the same offer at the same moment: one
// wins, the other is told and changes nothing. The workstations are this test
// program run twice more as separate processes (VersionWorkstation.DISABLED_Make),
// released together by a gate file.
#include "tests/offers/versions/VersionsFixture.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

const char kLocationVar[] = "TARVEL_VERSION_DB";
const char kDataVar[] = "TARVEL_VERSION_DATA";
const char kLockVar[] = "TARVEL_VERSION_LOCKS";
const char kOfferVar[] = "TARVEL_VERSION_OFFER";
const char kGateVar[] = "TARVEL_VERSION_GATE";
const QByteArray kReady = "@@ready";
const QByteArray kResult = "@@version ";

class Workstation {
public:
    Workstation(const QString& location, qint64 offer, const QString& gate)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kLocationVar), location);
        env.insert(QLatin1String(kDataVar), app().dataFolder);
        env.insert(QLatin1String(kLockVar), app().lockFolder);
        env.insert(QLatin1String(kOfferVar), QString::number(offer));
        env.insert(QLatin1String(kGateVar), gate);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=VersionWorkstation.DISABLED_Make"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~Workstation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits (bounded) until the output holds `mark`.
    bool waitFor(const QByteArray& mark)
    {
        QDeadlineTimer deadline(60000);
        while (!m_output.contains(mark) && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning)
                break;
            m_output += m_process.readAllStandardOutput();
        }
        m_output += m_process.readAllStandardOutput();
        return m_output.contains(mark);
    }
    // "M 2" (made version 2), "I" (in use), "C" (changed meanwhile), "?" otherwise.
    QString result()
    {
        if (!waitFor("\n@@end"))
            return QStringLiteral("?");
        const qsizetype at = m_output.indexOf(kResult);
        const qsizetype end = m_output.indexOf('\n', at);
        return QString::fromUtf8(m_output.mid(at + kResult.size(), end - at - kResult.size()));
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

struct TwoWorkstations : VersionsFixture {};

TEST_F(TwoWorkstations, OneMakesTheNewVersionTheOtherIsTold)
{
    const qint64 id = offerWith(QStringLiteral("NB00011"),
                                {{21, 1000, 210, 800, 1, false, false, QStringLiteral("Kamera")},
                                 {21, 300, 63, 250, 1, true, false, QStringLiteral("Záznamník")}});
    const QString gate = tmp.file(QStringLiteral("gate"));
    const QString location = testDatabaseLocation(db().agenda);
    std::unique_ptr<Workstation> first = std::make_unique<Workstation>(location, id, gate);
    std::unique_ptr<Workstation> second = std::make_unique<Workstation>(location, id, gate);
    ASSERT_TRUE(first->waitFor(kReady)) << first->output().constData();
    ASSERT_TRUE(second->waitFor(kReady)) << second->output().constData();
    QFile open(gate);
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    open.close();

    QStringList results{first->result(), second->result()};
    results.sort();
    // One made version 2; the other found the offer held (I) or already at 2 (C).
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[1] == QLatin1String("M 2")) << results.join(u',').toStdString();
    EXPECT_TRUE(results[0] == QLatin1String("C") || results[0] == QLatin1String("I"))
        << results.join(u',').toStdString() << first->output().constData()
        << second->output().constData();

    // The database holds exactly one earlier version with both its items.
    EXPECT_EQ(offerVersionOf(offerRow(id), 0), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabidkyVerze"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabPolozkyVerze"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NabPolozky"), 2);
}

// The other workstation (run only by the test above).
TEST(VersionWorkstation, DISABLED_Make)
{
    resetAppState();
    app().dataFolder = qEnvironmentVariable(kDataVar);
    app().lockFolder = qEnvironmentVariable(kLockVar);
    app().currentFirm = QStringLiteral("FIRMA1");
    ScriptedUi ui;
    openTestDatabase(db().agenda, qEnvironmentVariable(kLocationVar));
    std::printf("%s\n", kReady.constData());
    std::fflush(stdout);
    const QString gate = qEnvironmentVariable(kGateVar);
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(gate) && !deadline.hasExpired())
        QThread::usleep(200);
    const NewVersionOutcome made =
        MakeNewOfferVersion(qEnvironmentVariable(kOfferVar).toLongLong(), 1, VersionLock::Take);
    QString text;
    switch (made.result) {
    case NewVersionResult::Made:
        text = QStringLiteral("M ") + QString::number(made.version);
        break;
    case NewVersionResult::InUse:
        text = QStringLiteral("I");
        break;
    case NewVersionResult::Changed:
        text = QStringLiteral("C");
        break;
    case NewVersionResult::Missing:
        text = QStringLiteral("X");
        break;
    }
    std::printf("%s%s\n@@end\n", kResult.constData(), text.toUtf8().constData());
    std::fflush(stdout);
    db().agenda.close();
}

} // namespace
