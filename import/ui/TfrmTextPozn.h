#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Editor": the description of an import definition as plain text.
class TfrmTextPozn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTextPozn(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

    // Shows the editor on `text`; OK takes the edited text back, Storno leaves it.
    static bool edit(QString& text, QWidget* parent);

private:
    QPlainTextEdit* m_memo;
};
