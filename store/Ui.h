#pragma once

#include <QString>
#include <QStringList>

class QDialog;

// The one door through which the program's routines talk to the user.
//
// Message texts are the program's own Czech texts; a "\r" in them is a line
// break. The windowed program installs a Qt implementation (app/ui/GuiUi); tests
// install a scripted one that records every message and answers from a queue.
class Ui {
public:
    enum class MessageKind { Information, Warning, Error, Confirmation };
    // Result of asking the system shell to open or start something.
    enum class ShellResult { Ok, NotFound, NoAssociation, Failed };

    virtual ~Ui() = default;

    // ---- message boxes
    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // Yes = true. A confirmation goes on only on Yes.
    virtual bool confirm(const QString& text) = 0;
    // Input box; false when cancelled. `value` holds the start value and the answer.
    virtual bool inputText(const QString& caption, const QString& prompt, QString& value) = 0;
    // A password box: what is typed is not shown. False when cancelled; a port
    // without one (the command line) cancels.
    virtual bool inputPassword(const QString& caption, const QString& prompt, QString& value)
    {
        Q_UNUSED(caption);
        Q_UNUSED(prompt);
        Q_UNUSED(value);
        return false;
    }

    // ---- the working window ("Pracuji...")
    virtual void showWorking(bool show, const QString& text = QString(),
                             bool withCancel = false) = 0;
    // Lets pending window messages run (a click on "Zrušit" sets CancelRequested).
    virtual void processEvents() = 0;

    // ---- file and folder dialogs; empty text when cancelled. `folder` may also
    // be a file path: the dialog opens in its folder and proposes its name.
    virtual QString chooseFolder(const QString& caption, const QString& start) = 0;
    virtual QString openFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;

    // ---- modal windows: runs the dialog and returns its result code.
    virtual int exec(QDialog& dialog) = 0;

    // ---- the shell (never through a command interpreter)
    virtual ShellResult openUrl(const QString& url) = 0; // also files and mailto:
    virtual ShellResult startProgram(const QString& program, const QStringList& arguments) = 0;
    virtual ShellResult startCalculator() = 0;
};

// The installed port. Without one, a silent port answers No/cancel to everything
// and writes messages to stderr (headless tools).
Ui& ui();
void setUi(Ui* port);

// Shows the working window ("Pracuji...") for its lifetime, however the scope is
// left (a return, an exception).
//
//     WorkingScope working(text, /*withCancel=*/true);
class WorkingScope {
public:
    explicit WorkingScope(const QString& text = QString(), bool withCancel = false);
    ~WorkingScope();
    WorkingScope(const WorkingScope&) = delete;
    WorkingScope& operator=(const WorkingScope&) = delete;
    // Changes the text while it is shown.
    void setText(const QString& text);

private:
    bool m_withCancel;
};

// Converts the program's "\r" line breaks for display or output.
QString displayText(const QString& text);
