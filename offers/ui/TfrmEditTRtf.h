#pragma once

#include <QDialog>

class RichTextEditor;

// "Editor": one offer text (RTF) in a rich edit with its formatting toolbar, OK
// and Storno. The text given is a copy; the caller takes rtf() back after OK.
class TfrmEditTRtf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditTRtf(QWidget* parent = nullptr);

    void setRtf(const QString& rtf);
    QString rtf() const;
    RichTextEditor* editor() const { return m_editor; }

private:
    RichTextEditor* m_editor;
};
