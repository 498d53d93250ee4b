#pragma once

#include "app/Notes.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class RichTextEditor;

// The note card "Karta poznámky": the title, the rich text and the three boxes.
// A card opened on a note that another user edits cannot be confirmed.
class TfrmKartaPozn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKartaPozn(QWidget* parent = nullptr);

    void setValues(const NoteCardValues& values, bool readOnly);
    NoteCardValues values() const;

    // Opens the card modally on `values` (the Notes card opener).
    static bool edit(QWidget* parent, NoteCardValues& values, bool readOnly);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_nadpis;
    RichTextEditor* m_text;
    QCheckBox* m_zobrazOst;
    QCheckBox* m_viditelna;
    QCheckBox* m_vyrizeno;
    QPushButton* m_ok;
};
