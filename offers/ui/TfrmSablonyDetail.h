#pragma once

#include "offers/Templates.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Detail šablony": the code (upper case as typed), name and offer title of a
// template, and two buttons that open the editor on the texts before and after
// the items. OK refuses an empty code and stays open.
class TfrmSablonyDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSablonyDetail(QWidget* parent = nullptr);

    void setValues(const TemplateValues& values);
    TemplateValues values() const;
    // False while another user edits the template: OK is disabled.
    void setCanSave(bool canSave);

    // Opens the editor on a copy of the text; its OK takes the edited text back.
    void editTextPred();
    void editTextZa();

private:
    void editText(QString& text);
    void okClicked();

    TemplateValues m_values;
    QLineEdit* m_zkratka;
    QLineEdit* m_nazev;
    QLineEdit* m_nadpis;
    QPushButton* m_ok;
};
