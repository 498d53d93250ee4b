#pragma once

#include "app/AppWindows.h"

#include <QQueue>
#include <functional>
#include <optional>

// AppWindows for tests: dialogs answer from queues (an empty queue cancels),
// and what the status bar would show is recorded. Installs itself.
class ScriptedWindows : public AppWindows {
public:
    ScriptedWindows() { setWindows(this); }
    ~ScriptedWindows() override { setWindows(nullptr); }

    QQueue<DataFolderChoice> dataFolderAnswers;
    QQueue<QString> passwordAnswers;
    // The new-firm dialog; an empty queue accepts its default, a file firm, and
    // std::nullopt cancels it. What the dialog was opened with is kept in order.
    QQueue<std::optional<NewFirmChoice>> newFirmAnswers;
    QList<NewFirmChoice> newFirmOffered;
    std::function<int()> firmList; // run by openFirmList(); 0 when unset

    int dataFolderAsked = 0;
    int passwordAsked = 0;
    int newFirmAsked = 0;
    int firmListOpened = 0;
    int settingsOpened = 0;
    int notesReloaded = 0;
    bool quitRequested = false;
    QString firmName;
    QString userName;

    bool askDataFolder(DataFolderChoice& choice) override
    {
        ++dataFolderAsked;
        if (dataFolderAnswers.isEmpty())
            return false;
        choice = dataFolderAnswers.dequeue();
        return true;
    }
    bool askPassword(QString& password) override
    {
        ++passwordAsked;
        if (passwordAnswers.isEmpty())
            return false;
        password = passwordAnswers.dequeue();
        return true;
    }
    bool askNewFirm(NewFirmChoice& choice) override
    {
        ++newFirmAsked;
        newFirmOffered << choice;
        const std::optional<NewFirmChoice> answer =
            newFirmAnswers.isEmpty() ? NewFirmChoice() : newFirmAnswers.dequeue();
        if (!answer)
            return false;
        choice = *answer;
        return true;
    }
    int openFirmList() override
    {
        ++firmListOpened;
        return firmList ? firmList() : 0;
    }
    void showFirmName(const QString& name) override { firmName = name; }
    void showUserName(const QString& name) override { userName = name; }
    void openSettings() override { ++settingsOpened; }
    void reloadNotes() override { ++notesReloaded; }
    void quitApplication() override { quitRequested = true; }
};
