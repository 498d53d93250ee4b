#pragma once

#include <QWidget>

class QAction;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

// A rich edit with its toolbar "Tučné" (Ctrl+B), "Kurzíva" (Ctrl+I), "Podtržení"
// (Ctrl+U) and "Písmo" (the font dialog for the selection), the toolbar enabled
// while the edit has the focus. Arial 12 pixels by default. Text comes and goes
// as RTF.
class RichTextEditor : public QWidget {
    Q_OBJECT
public:
    explicit RichTextEditor(QWidget* parent = nullptr);

    void setRtf(const QString& rtf);
    QString rtf() const;
    bool isEmpty() const;
    void setReadOnly(bool readOnly);
    QTextEdit* edit() const { return m_edit; }

    // The toolbar's actions (for tests and for windows that add them to a menu).
    QAction* boldAction() const { return m_bold; }
    QAction* italicAction() const { return m_italic; }
    QAction* underlineAction() const { return m_underline; }
    QAction* fontAction() const { return m_font; }
    QToolBar* toolBar() const { return m_toolBar; }

    // "Písmo": the font dialog preset to the selection's font; the chosen font is
    // applied to the selection (or to what is typed next).
    void chooseFont();

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mergeFormat(const QTextCharFormat& format);
    void showFormat(const QTextCharFormat& format);
    void updateActions();

    QToolBar* m_toolBar = nullptr;
    QTextEdit* m_edit = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    QAction* m_font = nullptr;
};
