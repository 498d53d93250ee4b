#pragma once

#include <QDialog>

class QPlainTextEdit;

// The information window "Informace": a read-only text in which the bulk
// operations list what they could not do. Its only button closes it.
class TfrmInformace : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInformace(QWidget* parent = nullptr);

    // Replaces the text by `lines` (a "\r" inside a line breaks it too) and
    // scrolls to the top.
    void setLines(const QStringList& lines);
    QPlainTextEdit* memo() const { return m_memo; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_memo;
};
