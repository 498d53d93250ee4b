#pragma once

#include "store/Ui.h"

#include <QPointer>
#include <QWidget>

class TfrmWorking;

// The Ui port of the windowed program: Qt message boxes, dialogs, the working
// window and the desktop shell.
class GuiUi : public Ui {
public:
    GuiUi();
    ~GuiUi() override;

    // Parent for message boxes (the active window when not set).
    void setMainWindow(QWidget* window) { m_main = window; }

    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value) override;
    bool inputPassword(const QString& caption, const QString& prompt, QString& value) override;
    void showWorking(bool show, const QString& text, bool withCancel) override;
    void processEvents() override;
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
    QWidget* parentWidget() const;
    QPointer<QWidget> m_main;
    TfrmWorking* m_working = nullptr;
};

class QTranslator;

// Qt's own texts (standard buttons, file, print and preview dialogs) in Czech:
// installs Qt's Czech translation (qtbase_cs) into the application. The
// installed translator (owned by the application), or nullptr when the
// translations are not installed.
QTranslator* installQtTranslations();
