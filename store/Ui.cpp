#include "store/Ui.h"

#include <QList>
#include <cstdio>

namespace {

class ConsoleUi : public Ui {
public:
    void information(const QString& text) override { print(text); }
    void warning(const QString& text) override { print(text); }
    void error(const QString& text) override { print(text); }
    // Nobody can answer here, so the question is printed and counts as refused; an action that
    // needs a Yes does not go ahead.
    bool confirm(const QString& text) override
    {
        print(text);
        return false;
    }
    bool inputText(const QString&, const QString& prompt, QString&) override
    {
        print(prompt);
        return false;
    }
    void showWorking(bool, const QString&, bool) override {}
    void processEvents() override {}
    QString chooseFolder(const QString&, const QString&) override { return QString(); }
    QString openFileName(const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString saveFileName(const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    int exec(QDialog&) override { return 0; }
    ShellResult openUrl(const QString&) override { return ShellResult::Failed; }
    ShellResult startProgram(const QString&, const QStringList&) override
    {
        return ShellResult::Failed;
    }
    ShellResult startCalculator() override { return ShellResult::NotFound; }

private:
    static void print(const QString& text)
    {
        std::fprintf(stderr, "%s\n", displayText(text).toUtf8().constData());
    }
};

ConsoleUi g_console;
Ui* g_port = nullptr;

} // namespace

Ui& ui()
{
    return g_port ? *g_port : g_console;
}

// The pointer is not owned: the port must outlive its use, and passing null brings the console
// port back.
void setUi(Ui* port)
{
    g_port = port;
}

QString displayText(const QString& text)
{
    QString out = text;
    // The pair goes first: replacing the single "\r" before it would turn "a\r\nb" into "a\n\nb",
    // with an empty line between.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

namespace {
// Open working scopes, innermost last: an inner scope that ends shows the outer
// one's text again instead of hiding the window.
struct WorkingEntry {
    QString text;
    bool withCancel;
};
QList<WorkingEntry>& workingStack()
{
    // Created at first use, so a scope opened during static initialisation finds it ready.
    static QList<WorkingEntry> stack;
    return stack;
}
} // namespace

WorkingScope::WorkingScope(const QString& text, bool withCancel) : m_withCancel(withCancel)
{
    workingStack().append({text, withCancel});
    ui().showWorking(true, text, withCancel);
}

WorkingScope::~WorkingScope()
{
    QList<WorkingEntry>& stack = workingStack();
    if (!stack.isEmpty())
        stack.removeLast();
    // With "Import" open inside "Update", the end of "Import" shows "Update" again with its own
    // cancel setting; the window hides only when the last entry is gone.
    if (stack.isEmpty())
        ui().showWorking(false);
    else
        ui().showWorking(true, stack.last().text, stack.last().withCancel);
}

void WorkingScope::setText(const QString& text)
{
    QList<WorkingEntry>& stack = workingStack();
    // The stored entry changes too, so that an inner scope opened later restores this text and not
    // the constructor's.
    if (!stack.isEmpty())
        stack.last().text = text;
    ui().showWorking(true, text, m_withCancel);
}
