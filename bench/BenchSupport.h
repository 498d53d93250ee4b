#pragma once

// What the benchmark programs share: a Ui that shows nothing and a firm database
// in the benchmark's own temporary folder. Each bench/*.cpp is its own program,
// so this stays a header.
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "store/Ui.h"

#include <QDir>
#include <QString>

namespace bench {

// Answers every confirmation with Yes, shows nothing and keeps the last error;
// shell commands answer `shellResult`.
class SilentUi : public Ui {
public:
    explicit SilentUi(ShellResult shell = ShellResult::Ok) : shellResult(shell) {}
    void information(const QString&) override {}
    void warning(const QString&) override {}
    void error(const QString& text) override { lastError = text; }
    bool confirm(const QString&) override { return true; }
    bool inputText(const QString&, const QString&, QString&) override { return false; }
    void showWorking(bool, const QString&, bool) override {}
    void processEvents() override {}
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int exec(QDialog&) override { return 0; }
    ShellResult openUrl(const QString&) override { return shellResult; }
    ShellResult startProgram(const QString&, const QStringList&) override { return shellResult; }
    ShellResult startCalculator() override { return shellResult; }

    ShellResult shellResult;
    QString lastError;
};

// The firm "BENCH" in `folder` (the data folder, with LOCK/ below it): a new,
// empty firm database opened as db().agenda.
inline Connection& openBenchFirm(const QString& folder)
{
    AppState& s = app();
    s.dataFolder = folder + QLatin1Char('/');
    s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
    s.currentFirm = QStringLiteral("BENCH");
    QDir().mkpath(s.lockFolder);
    Connection& firm = db().agenda;
    firm.open(s.dataFolder + QStringLiteral("BENCH.MDB"), Connection::OpenMode::Create);
    createFirmSchema(firm);
    return firm;
}

} // namespace bench
