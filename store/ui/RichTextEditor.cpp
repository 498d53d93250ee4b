#include "store/ui/RichTextEditor.h"

#include "store/Rtf.h"
#include "store/Ui.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont defaultEditorFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

} // namespace

RichTextEditor::RichTextEditor(QWidget* parent)
    : QWidget(parent), m_toolBar(new QToolBar(this)), m_edit(new QTextEdit(this))
{
    m_edit->setAcceptRichText(true);
    m_edit->document()->setDefaultFont(defaultEditorFont());
    m_edit->setTabChangesFocus(true);

    auto makeAction = [this](const QString& text, const char* name, const QKeySequence& key,
                             bool checkable) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setToolTip(text + QStringLiteral(" (") +
                               key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
        }
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action); // the shortcuts work while the edit has the focus
        m_toolBar->addAction(action);
        return action;
    };
    m_bold =
        makeAction(QStringLiteral("Tučné"), "acTucne", QKeySequence(Qt::CTRL | Qt::Key_B), true);
    m_italic = makeAction(QStringLiteral("Kurzíva"), "acKurziva",
                          QKeySequence(Qt::CTRL | Qt::Key_I), true);
    m_underline = makeAction(QStringLiteral("Podtržení"), "acPodtrzeni",
                             QKeySequence(Qt::CTRL | Qt::Key_U), true);
    m_font = makeAction(QStringLiteral("Písmo"), "acPismo", QKeySequence(), false);
    m_font->setToolTip(QStringLiteral("Písmo"));
    {
        QFont f = m_bold->font();
        f.setBold(true);
        m_bold->setFont(f);
        f = m_italic->font();
        f.setItalic(true);
        m_italic->setFont(f);
        f = m_underline->font();
        f.setUnderline(true);
        m_underline->setFont(f);
    }
    // The buttons never take the focus from the edit they act on.
    for (QAction* action : m_toolBar->actions()) {
        if (QWidget* button = m_toolBar->widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
    }
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    m_toolBar->setIconSize(QSize(16, 16));

    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    connect(m_font, &QAction::triggered, this, &RichTextEditor::chooseFont);
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &RichTextEditor::showFormat);
    connect(m_edit, &QTextEdit::textChanged, this, &RichTextEditor::changed);

    m_edit->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
    updateActions();
}

void RichTextEditor::setRtf(const QString& rtf)
{
    LoadRtf(*m_edit->document(), rtf);
    m_edit->document()->setModified(false);
    m_edit->moveCursor(QTextCursor::Start);
    showFormat(m_edit->currentCharFormat());
}

QString RichTextEditor::rtf() const
{
    return SaveRtf(*m_edit->document());
}

bool RichTextEditor::isEmpty() const
{
    return m_edit->document()->isEmpty();
}

bool RichTextEditor::isModified() const
{
    return m_edit->document()->isModified();
}

const QList<QPair<QString, QColor>>& RichTextEditor::fontColours()
{
    static const QList<QPair<QString, QColor>> colours{
        {QStringLiteral("Černá"), QColor(0, 0, 0)},
        {QStringLiteral("Kaštanová"), QColor(128, 0, 0)},
        {QStringLiteral("Zelená"), QColor(0, 128, 0)},
        {QStringLiteral("Olivová"), QColor(128, 128, 0)},
        {QStringLiteral("Námořnická modrá"), QColor(0, 0, 128)},
        {QStringLiteral("Nachová"), QColor(128, 0, 128)},
        {QStringLiteral("Modrozelená"), QColor(0, 128, 128)},
        {QStringLiteral("Šedá"), QColor(128, 128, 128)},
        {QStringLiteral("Stříbrná"), QColor(192, 192, 192)},
        {QStringLiteral("Červená"), QColor(255, 0, 0)},
        {QStringLiteral("Limetková"), QColor(0, 255, 0)},
        {QStringLiteral("Žlutá"), QColor(255, 255, 0)},
        {QStringLiteral("Modrá"), QColor(0, 0, 255)},
        {QStringLiteral("Purpurová"), QColor(255, 0, 255)},
        {QStringLiteral("Azurová"), QColor(0, 255, 255)},
        {QStringLiteral("Bílá"), QColor(255, 255, 255)},
    };
    return colours;
}

void RichTextEditor::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    updateActions();
}

void RichTextEditor::chooseFont()
{
    if (m_edit->isReadOnly())
        return;
    QFont current = m_edit->currentCharFormat().font();
    // A format without its own size shows the edit's default size.
    if (!m_edit->currentCharFormat().hasProperty(QTextFormat::FontPointSize)) {
        const QFont base = m_edit->document()->defaultFont();
        if (base.pointSizeF() > 0)
            current.setPointSizeF(base.pointSizeF());
        else if (base.pixelSize() > 0)
            current.setPointSizeF(base.pixelSize() * 0.75);
    }
    QFontDialog dialog(current, this);
    dialog.setWindowTitle(QStringLiteral("Písmo"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(current);
    const QFont shown = dialog.currentFont(); // as the dialog resolved it

    // Qt's font dialog has no colour: "Barva" joins its effects.
    const QTextCharFormat format = m_edit->currentCharFormat();
    const bool hasColour = format.hasProperty(QTextFormat::ForegroundBrush) &&
                           format.foreground().style() != Qt::NoBrush;
    const QColor currentColour = hasColour ? format.foreground().color() : QColor(Qt::black);
    auto* colourBox = new QComboBox(&dialog);
    colourBox->setObjectName(QStringLiteral("cbxBarva"));
    auto addColour = [colourBox](const QString& name, const QColor& colour) {
        QPixmap swatch(16, 12);
        swatch.fill(colour);
        QPainter(&swatch).drawRect(0, 0, 15, 11);
        colourBox->addItem(QIcon(swatch), name, colour);
    };
    int selected = -1;
    for (const auto& [name, colour] : fontColours()) {
        if (colour.rgb() == currentColour.rgb())
            selected = colourBox->count();
        addColour(name, colour);
    }
    if (selected < 0) { // a colour read from RTF that the list does not offer
        selected = colourBox->count();
        addColour(QStringLiteral("Vlastní"), currentColour);
    }
    colourBox->setCurrentIndex(selected);
    QGroupBox* effects = dialog.findChild<QGroupBox*>();
    if (effects && effects->layout()) {
        auto* caption = new QLabel(QStringLiteral("&Barva"), effects);
        caption->setBuddy(colourBox);
        effects->layout()->addWidget(caption);
        effects->layout()->addWidget(colourBox);
    } else if (dialog.layout()) {
        dialog.layout()->addWidget(colourBox);
    }

    if (ui().exec(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    // Only what the user changed in the dialog is applied: the dialog shows the
    // format at the start of the selection, and applying all of it would, for
    // example, take the bold off a bold word inside a selection given a colour.
    // The colour likewise, so that an untouched text keeps "no colour".
    QTextCharFormat f;
    if (colourBox->currentIndex() != selected)
        f.setForeground(colourBox->currentData().value<QColor>());
    if (chosen.family() != shown.family())
        f.setFontFamilies(QStringList{chosen.family()});
    auto points = [](const QFont& font) {
        return font.pointSizeF() > 0 ? font.pointSizeF() : qMax(1, font.pixelSize()) * 0.75;
    };
    if (!qFuzzyCompare(points(chosen), points(shown)))
        f.setFontPointSize(points(chosen));
    if (chosen.bold() != shown.bold())
        f.setFontWeight(chosen.bold() ? QFont::Bold : QFont::Normal);
    if (chosen.italic() != shown.italic())
        f.setFontItalic(chosen.italic());
    if (chosen.underline() != shown.underline())
        f.setFontUnderline(chosen.underline());
    if (chosen.strikeOut() != shown.strikeOut())
        f.setFontStrikeOut(chosen.strikeOut());
    mergeFormat(f);
    m_edit->setFocus(Qt::OtherFocusReason);
}

bool RichTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateActions();
    return QWidget::eventFilter(watched, event);
}

void RichTextEditor::mergeFormat(const QTextCharFormat& format)
{
    // Applies to the selection, or to what is typed next.
    m_edit->mergeCurrentCharFormat(format);
    showFormat(m_edit->currentCharFormat());
}

void RichTextEditor::showFormat(const QTextCharFormat& format)
{
    m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
}

void RichTextEditor::updateActions()
{
    const bool on = m_edit->hasFocus() && !m_edit->isReadOnly();
    m_toolBar->setEnabled(on);
    for (QAction* action : {m_bold, m_italic, m_underline, m_font})
        action->setEnabled(on);
}
