/*
 * Shows HTML help pages in a text browser with contents, back and forward buttons. showTopic is
 * the entry: it finds or creates the window, loads the page through openTopic and brings it to the
 * front. The window is shared through one guarded pointer, so showTopic keeps a single one,
 * replaced when another window asks for help. The browser's signals drive the window title and the
 * state of the buttons.
 */
#include "store/ui/TfrmNapoveda.h"

#include "store/AppState.h"
#include "store/Paths.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Becomes null by itself when the owner window is destroyed and takes its child, the help window,
// with it.
QPointer<TfrmNapoveda> g_help;
const QString kContents = QStringLiteral("index.htm");
} // namespace

TfrmNapoveda* TfrmNapoveda::showTopic(const QString& topic, QWidget* from)
{
    QWidget* owner = from ? from->window() : nullptr;
    // A modal dialog blocks windows that are not its children, so a help window belonging to
    // another owner is replaced, not reused. Deleting it clears g_help, which makes the next
    // condition create a new one.
    if (g_help && g_help->parentWidget() != owner) {
        delete g_help.data();
    }
    if (!g_help) {
        g_help = new TfrmNapoveda(owner);
        // With the owner's centre at (500, 400) and the help 780 x 580, whose centre is (389,
        // 289), the window goes to (151, 141).
        if (owner) // beside the window it explains, not in a corner of the screen
            g_help->move(owner->frameGeometry().center() - g_help->rect().center() +
                         QPoint(40, 30));
    }
    g_help->openTopic(topic);
    g_help->show();
    // show() does nothing for a window already visible behind others; these two bring it forward.
    g_help->raise();
    g_help->activateWindow();
    return g_help.data();
}

TfrmNapoveda* TfrmNapoveda::current()
{
    return g_help.data();
}

// Nothing sets delete-on-close, so closing only hides the window, and the next showTopic from the
// same owner reuses it with its history.
TfrmNapoveda::TfrmNapoveda(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmNapoveda"));
    setWindowTitle(QStringLiteral("Nápověda - Tarvel"));
    resize(780, 580);

    auto makeButton = [this](const QString& text, QStyle::StandardPixmap icon, const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton* contents = makeButton(QStringLiteral("Obsah"), QStyle::SP_DirHomeIcon, "btnObsah");
    m_back = makeButton(QStringLiteral("Zpět"), QStyle::SP_ArrowBack, "btnZpet");
    m_forward = makeButton(QStringLiteral("Vpřed"), QStyle::SP_ArrowForward, "btnVpred");

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("memNapoveda"));
    m_browser->setOpenExternalLinks(true); // web and mail links go to the system

    connect(contents, &QToolButton::clicked, this, [this] { openTopic(kContents); });
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::historyChanged, this, &TfrmNapoveda::updateButtons);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        // The signal comes after the page is loaded, so the title is that of the new page.
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Nápověda - Tarvel")
                                       : title + QStringLiteral(" - Nápověda"));
    });

    auto* bar = new QHBoxLayout;
    bar->addWidget(contents);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);
    updateButtons();
}

// Loading through setSource enters the page into the history that back and forward use; the
// message for a page not found is set as plain HTML and stays out of it. Topic and path are
// escaped so that characters such as < show as text.
void TfrmNapoveda::openTopic(const QString& topic)
{
    const QString path = helpTopicPath(topic);
    if (!QFileInfo(path).isFile()) {
        // A missing page is an installation fault; say so where the user looks.
        m_browser->setHtml(QStringLiteral("<h2>Nápověda</h2><p>Stránka nápovědy <b>%1</b> "
                                          "nebyla nalezena (%2). Proveďte reinstalaci "
                                          "programu.</p>")
                               .arg(topic.toHtmlEscaped(), path.toHtmlEscaped()));
        return;
    }
    m_browser->setSource(QUrl::fromLocalFile(path));
}

QString TfrmNapoveda::topic() const
{
    return m_browser->source().fileName();
}

void TfrmNapoveda::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier is left to the base class like the other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs on each history change and once from the constructor, when the empty history leaves both
// buttons disabled.
void TfrmNapoveda::updateButtons()
{
    m_back->setEnabled(m_browser->isBackwardAvailable());
    m_forward->setEnabled(m_browser->isForwardAvailable());
}
