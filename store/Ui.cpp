#include "store/Ui.h"

#include <cstdio>

namespace {

class ConsoleUi : public Ui {
public:
    void information(const QString& text) override { print(text); }
    void warning(const QString& text) override { print(text); }
    void error(const QString& text) override { print(text); }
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

void setUi(Ui* port)
{
    g_port = port;
}

QString displayText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}
