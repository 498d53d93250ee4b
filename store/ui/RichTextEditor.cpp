/*
 * Puts a text edit under a toolbar of formatting actions and keeps the two in step. Triggering a
 * style action builds a small character format that mergeFormat applies to the edit; showFormat
 * then copies the format at the cursor back into the check marks, and the edit's own signal does
 * the same when the cursor moves. Focus changes reach updateActions through the event filter, so
 * the tools work only while the edit has the focus and is writable. Content enters and leaves as
 * RTF, loaded into and saved from the edit's document.
 */
#include "store/ui/RichTextEditor.h"

#include "store/Rtf.h"
#include "store/Ui.h"

#include <QAction>
#include <QEvent>
#include <QFontDialog>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The size is set in pixels, so pointSizeF() of this font is -1; chooseFont relies on that to know
// when it must convert.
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
    // Tab moves on to the next widget instead of typing a tab character.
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
        // Limited to this widget and its children, so that two editors in one window do not make
        // Ctrl+B ambiguous.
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
        // A button reached with Tab would take the focus from the edit, and updateActions would
        // then disable the very tools the user is heading for.
        if (QWidget* button = m_toolBar->widgetForAction(action))
            button->setFocusPolicy(Qt::NoFocus);
    }
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    m_toolBar->setIconSize(QSize(16, 16));

    // Connected to triggered, which setChecked() does not emit, so showFormat can set the check
    // marks without formatting the text again. Each format holds just the one property it changes.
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
    // Qt emits textChanged for formatting and for changes made by code too, not only for typing.
    connect(m_edit, &QTextEdit::textChanged, this, &RichTextEditor::changed);

    m_edit->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_edit);
    // setFocus() on the whole editor lands in the edit, which in turn enables the toolbar.
    setFocusProxy(m_edit);
    updateActions();
}

void RichTextEditor::setRtf(const QString& rtf)
{
    LoadRtf(*m_edit->document(), rtf);
    m_edit->document()->setModified(false);
    m_edit->moveCursor(QTextCursor::Start);
    // Called outright, because the edit does not signal a format when the cursor move leaves it
    // the same.
    showFormat(m_edit->currentCharFormat());
}

QString RichTextEditor::rtf() const
{
    return SaveRtf(*m_edit->document());
}

// A document of spaces or blank lines is not empty; only one with no characters at all is.
bool RichTextEditor::isEmpty() const
{
    return m_edit->document()->isEmpty();
}

void RichTextEditor::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    updateActions();
}

void RichTextEditor::chooseFont()
{
    // The disabled action does not cover this case alone: the method is public and can be called
    // directly.
    if (m_edit->isReadOnly())
        return;
    QFont current = m_edit->currentCharFormat().font();
    // A format without its own size shows the edit's default size.
    if (!m_edit->currentCharFormat().hasProperty(QTextFormat::FontPointSize)) {
        // Font dialogs work in points, so a pixel size is converted at 96 dpi: the default 12
        // pixels become 12 * 0.75 = 9 points.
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
    if (ui().exec(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    QTextCharFormat f;
    f.setFontFamilies(QStringList{chosen.family()});
    // A font known only by its pixel size gives no positive point size; qMax keeps the converted
    // value above zero.
    f.setFontPointSize(chosen.pointSizeF() > 0 ? chosen.pointSizeF()
                                               : qMax(1, chosen.pixelSize()) * 0.75);
    // Sets every property below even if the user left it alone, so a selection of mixed styles
    // becomes uniform. Weights between normal and bold are reduced to one of the two.
    f.setFontWeight(chosen.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(chosen.italic());
    f.setFontUnderline(chosen.underline());
    f.setFontStrikeOut(chosen.strikeOut());
    mergeFormat(f);
    // The dialog took the focus; giving it back also enables the toolbar again.
    m_edit->setFocus(Qt::OtherFocusReason);
}

// Only listens: the event goes on to the edit. Qt has already moved the focus when it sends these
// events, so hasFocus() in updateActions gives the new state.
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
    // Semi-bold and heavier count as bold, so a font of weight 600 shows the button pressed.
    m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
}

void RichTextEditor::updateActions()
{
    // The actions are disabled along with the toolbar, because their shortcuts are bound to the
    // editor and would otherwise still work on read-only text.
    const bool on = m_edit->hasFocus() && !m_edit->isReadOnly();
    m_toolBar->setEnabled(on);
    for (QAction* action : {m_bold, m_italic, m_underline, m_font})
        action->setEnabled(on);
}
