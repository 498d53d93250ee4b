/*
 * Carries out the program's user interaction with Qt: message boxes, input and file dialogs, a
 * reusable working window, and the starting of outside programs. The object registers itself
 * through setUi when built and withdraws when destroyed, so it must outlive the code that talks
 * through ui(). The message, input and file dialogs take their parent from parentWidget, which
 * follows the window in use. A separate function installs Qt's Czech texts and needs the
 * application object to exist.
 */
#include "app/ui/GuiUi.h"

#include "app/ui/TfrmWorking.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

GuiUi::GuiUi()
{
    setUi(this);
}

GuiUi::~GuiUi()
{
    // Unregistered first, so ui() no longer leads here while the rest is torn down.
    setUi(nullptr);
    // The working window has no Qt parent, so nothing else deletes it.
    delete m_working;
}

QWidget* GuiUi::parentWidget() const
{
    // The modal widget goes first so that a message opens above the dialog that caused it. The
    // main window is the last resort, and null once it is destroyed, as m_main is a QPointer.
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return m_main.data();
}

void GuiUi::information(const QString& text)
{
    QMessageBox::information(parentWidget(), QStringLiteral("Informace"), displayText(text));
}

void GuiUi::warning(const QString& text)
{
    QMessageBox::warning(parentWidget(), QStringLiteral("Upozornění"), displayText(text));
}

void GuiUi::error(const QString& text)
{
    QMessageBox::critical(parentWidget(), QStringLiteral("Chyba"), displayText(text));
}

bool GuiUi::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Potvrzení"), displayText(text),
                    QMessageBox::NoButton, parentWidget());
    QPushButton* yes = box.addButton(QStringLiteral("&Ano"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
    // Enter and Escape both answer No, so only a deliberate choice of "Ano" returns true.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

bool GuiUi::inputText(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parentWidget(), caption, displayText(prompt),
                                                 QLineEdit::Normal, value, &ok);
    // After a cancel the caller's value stays as it was.
    if (ok)
        value = answer;
    return ok;
}

bool GuiUi::inputPassword(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    // The field starts empty: the caller's present value is not offered, unlike in inputText.
    const QString answer = QInputDialog::getText(parentWidget(), caption, displayText(prompt),
                                                 QLineEdit::Password, QString(), &ok);
    if (ok)
        value = answer;
    return ok;
}

void GuiUi::showWorking(bool show, const QString& text, bool withCancel)
{
    processEvents();
    if (!show) {
        // Hiding before the first show does nothing and creates no window.
        if (m_working)
            m_working->hide();
        return;
    }
    if (!m_working)
        m_working = new TfrmWorking(nullptr);
    m_working->setCancelVisible(withCancel);
    m_working->setText(text);
    // The size must be settled before centring, which uses it. On a 1920x1080 area the centre is
    // (959, 539); a 400x100 window has its own centre at (199, 49), so it moves to (760, 490).
    m_working->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_working->move(area.center() - m_working->rect().center());
    }
    m_working->show();
    m_working->raise();
    // Lets the window paint before the caller goes on with work that may keep the event loop
    // waiting.
    processEvents();
}

void GuiUi::processEvents()
{
    QApplication::processEvents();
}

QString GuiUi::chooseFolder(const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(parentWidget(), caption, start);
}

QString GuiUi::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWidget(), caption, folder, filter);
}

QString GuiUi::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWidget(), caption, folder, filter);
}

int GuiUi::exec(QDialog& dialog)
{
    return dialog.exec();
}

Ui::ShellResult GuiUi::openUrl(const QString& url)
{
    // "mailto:" needs its own test because it has no "://". Anything else, such as
    // "/tmp/list.pdf", is taken as a local path.
    const QUrl target =
        url.contains(QLatin1String("://")) || url.startsWith(QLatin1String("mailto:"))
            ? QUrl(url)
            : QUrl::fromLocalFile(url);
    return QDesktopServices::openUrl(target) ? ShellResult::Ok : ShellResult::NoAssociation;
}

Ui::ShellResult GuiUi::startProgram(const QString& program, const QStringList& arguments)
{
    // NotFound needs both tests to fail: the name is neither an existing file nor an executable on
    // the search path.
    if (!QFileInfo(program).isFile() && QStandardPaths::findExecutable(program).isEmpty())
        return ShellResult::NotFound;
    return QProcess::startDetached(program, arguments) ? ShellResult::Ok : ShellResult::Failed;
}

Ui::ShellResult GuiUi::startCalculator()
{
    // The first calculator found decides the result; if it fails to start, the later names are not
    // tried.
    for (const char* name : {"gnome-calculator", "kcalc", "qalculate-gtk", "galculator", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return QProcess::startDetached(path, {}) ? ShellResult::Ok : ShellResult::Failed;
    }
    return ShellResult::NotFound;
}

QTranslator* installQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The locale is given explicitly, so the Czech texts load whatever language the system uses.
    if (!translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
