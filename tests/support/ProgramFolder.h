#pragma once

#include "tests/support/TempFolder.h"

// A temporary installation: a program folder with a copy of the built Res/
// (templates, help) and Run.ini, whose data folder is <tmp>/DATA/. The run-time
// folders of app() point into it. Tests may delete or damage any file here.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    QString programFolder() const { return m_tmp.path() + QStringLiteral("prg/"); }
    QString dataFolder() const { return m_tmp.path() + QStringLiteral("DATA/"); }
    QString res(const QString& name) const
    {
        return programFolder() + QStringLiteral("Res/") + name;
    }
    // Writes Run.ini with these lines (CR LF joined).
    void writeRunIni(const QStringList& lines) const;
    QString runIni() const { return programFolder() + QStringLiteral("Run.ini"); }
    // Run.ini pointing at dataFolder() (created) with the given firm and flags.
    void configure(const QString& firm = QStringLiteral("DEMO"), bool firstRun = true,
                   bool setupPending = true) const;
    const TempFolder& tmp() const { return m_tmp; }

private:
    TempFolder m_tmp;
};
