#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh folder for one test, with a trailing "/" and helpers to lay out a
// data folder the way the program expects it.
class TempFolder {
public:
    TempFolder();
    const QString& path() const { return m_path; } // ends with "/"
    QString file(const QString& name) const { return m_path + name; }
    // Points the run-time folders (data, lock, print, temp, backup) into this
    // folder and creates them; the firm is `firm`.
    void useAsDataFolder(const QString& firm = QStringLiteral("DEMO"));

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Path of a file under ../shared/data beside the repository.
QString sharedDataPath(const QString& relative);
// The folder holding the built programs and their Res/ folder.
QString builtProgramFolder();
