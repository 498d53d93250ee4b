#pragma once

#include <QWidget>

class QTextEdit;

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

Q_SIGNALS:
    void changed();

private:
    QTextEdit* m_edit = nullptr;
};
