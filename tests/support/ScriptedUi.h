#pragma once

#include "store/Ui.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <functional>

// A Ui port for tests: records every message and answers from queues.
//
// Unanswered confirmations return No and unanswered input boxes Cancel, and
// both are recorded, so a test can see that a question was asked.
class ScriptedUi : public Ui {
public:
    struct Message {
        MessageKind kind;
        QString text;
    };

    ScriptedUi();           // installs itself
    ~ScriptedUi() override; // restores the previous port

    QList<Message> messages;
    QQueue<bool> confirmAnswers;
    QQueue<QString> inputAnswers;    // a null QString answers Cancel
    QQueue<QString> passwordAnswers; // password boxes; a null QString answers Cancel
    QStringList passwordPrompts;     // the prompt of each password box asked
    QQueue<QString> folderAnswers;
    QQueue<QString> fileAnswers;
    QStringList fileDialogStarts;  // the folder (or proposed file) of each file dialog
    QStringList fileDialogFilters; // the file types each file dialog offered
    QQueue<std::function<int(QDialog&)>> dialogs; // run instead of exec()
    // Called as an information, warning or error is shown, while the window that
    // shows it is still in that state.
    std::function<void(const Message&)> onMessage;
    QStringList openedUrls;
    QList<QPair<QString, QStringList>> startedPrograms;
    ShellResult shellResult = ShellResult::Ok;
    QStringList workingTexts; // texts shown in the working window
    bool workingVisible = false;

    // Texts of messages of one kind (or all when kind is omitted).
    QStringList texts() const;
    QStringList texts(MessageKind kind) const;
    bool saw(const QString& text) const; // exact message text seen
    bool sawContaining(const QString& part) const;
    void clear() { messages.clear(); }

    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value) override;
    bool inputPassword(const QString& caption, const QString& prompt, QString& value) override;
    void showWorking(bool show, const QString& text, bool withCancel) override;
    void processEvents() override {}
    QString chooseFolder(const QString& caption, const QString& start) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    int exec(QDialog& dialog) override;
    ShellResult openUrl(const QString& url) override;
    ShellResult startProgram(const QString& program, const QStringList& arguments) override;
    ShellResult startCalculator() override;

private:
    Ui* m_previous;
};
