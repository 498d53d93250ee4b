/*
 * Stands in for the user interface while a test runs: calls that would show something append to
 * public lists, and calls that would ask take the next entry of a public queue. Construction makes
 * the instance the current port and destruction puts back the one saved before it, so nested
 * instances must go in the reverse order of their creation. A question whose queue is empty gets
 * the answer of a user who backs out: false, an empty string or 0.
 */
#include "tests/support/ScriptedUi.h"

namespace {
// The innermost live instance. The outermost one saves null from here and hands null to setUi()
// when it goes.
Ui* g_installed = nullptr;
}

ScriptedUi::ScriptedUi() : m_previous(g_installed)
{
    g_installed = this;
    setUi(this);
}

ScriptedUi::~ScriptedUi()
{
    g_installed = m_previous;
    setUi(m_previous);
}

QStringList ScriptedUi::texts() const
{
    QStringList out;
    for (const Message& m : messages)
        out << m.text;
    return out;
}

QStringList ScriptedUi::texts(MessageKind kind) const
{
    QStringList out;
    for (const Message& m : messages)
        if (m.kind == kind)
            out << m.text;
    return out;
}

bool ScriptedUi::saw(const QString& text) const
{
    return texts().contains(text);
}

bool ScriptedUi::sawContaining(const QString& part) const
{
    for (const Message& m : messages)
        if (m.text.contains(part))
            return true;
    return false;
}

void ScriptedUi::information(const QString& text)
{
    messages.append({MessageKind::Information, text});
    // Called after the append, so the callback already finds the message in `messages`. Its
    // argument refers into that list and must not be used after the list changes.
    if (onMessage)
        onMessage(messages.last());
}

void ScriptedUi::warning(const QString& text)
{
    messages.append({MessageKind::Warning, text});
    if (onMessage)
        onMessage(messages.last());
}

void ScriptedUi::error(const QString& text)
{
    messages.append({MessageKind::Error, text});
    if (onMessage)
        onMessage(messages.last());
}

bool ScriptedUi::confirm(const QString& text)
{
    messages.append({MessageKind::Confirmation, text});
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

bool ScriptedUi::inputText(const QString&, const QString& prompt, QString& value)
{
    // Recorded under the same kind as confirm(), so texts(Confirmation) returns both in the order
    // asked.
    messages.append({MessageKind::Confirmation, prompt});
    if (inputAnswers.isEmpty())
        return false;
    const QString answer = inputAnswers.dequeue();
    // Null is not the same as empty: a queued "" presses OK with an empty text, while a null
    // string cancels and leaves `value` untouched.
    if (answer.isNull())
        return false;
    value = answer;
    return true;
}

bool ScriptedUi::inputPassword(const QString&, const QString& prompt, QString& value)
{
    passwordPrompts.append(prompt);
    if (passwordAnswers.isEmpty())
        return false;
    const QString answer = passwordAnswers.dequeue();
    if (answer.isNull())
        return false;
    value = answer;
    return true;
}

void ScriptedUi::showWorking(bool show, const QString& text, bool)
{
    workingVisible = show;
    if (show)
        workingTexts << text;
}

QString ScriptedUi::chooseFolder(const QString&, const QString&)
{
    return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
}

QString ScriptedUi::openFileName(const QString&, const QString& folder, const QString& filter)
{
    fileDialogStarts << folder;
    fileDialogFilters << filter;
    // Shares its queue with saveFileName(), so answers must be queued in the order the two dialogs
    // come up.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedUi::saveFileName(const QString&, const QString& folder, const QString& filter)
{
    fileDialogStarts << folder;
    fileDialogFilters << filter;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

int ScriptedUi::exec(QDialog& dialog)
{
    if (dialogs.isEmpty())
        return 0; // rejected
    return dialogs.dequeue()(dialog);
}

Ui::ShellResult ScriptedUi::openUrl(const QString& url)
{
    openedUrls << url;
    return shellResult;
}

Ui::ShellResult ScriptedUi::startProgram(const QString& program, const QStringList& arguments)
{
    startedPrograms.append({program, arguments});
    return shellResult;
}

Ui::ShellResult ScriptedUi::startCalculator()
{
    startedPrograms.append({QStringLiteral("<calculator>"), {}});
    return shellResult;
}
