#pragma once

#include "offers/OfferList.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class AmountBox;
class DateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The offer filter dialog "Filtr": which offers the list shows. It lives while the
// list is open, so its settings survive between filter calls. OK with the filter
// active checks the text conditions (the dialog stays open on a warning); Storno
// keeps the settings of the last OK.
class TfrmNabFiltr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNabFiltr(QWidget* parent = nullptr);

    // The settings of the last OK.
    const OfferFilter& settings() const { return m_settings; }
    void setSettings(const OfferFilter& settings);

    // How "Výběr firmy z adresáře" chooses an address: true with its ID and name.
    // By default the address list in selection mode.
    using FirmChooser = std::function<bool(qint64& id, QString& name)>;
    void setFirmChooser(FirmChooser chooser) { m_chooseFirm = std::move(chooser); }

    // The settings the inputs show now.
    OfferFilter current() const;
    void chooseFirm();

    // Before each opening: the inputs show the settings of the last OK again, so
    // that Storno drops what was edited.
    void restart();
    void accept() override;

private:
    struct Condition {
        QCheckBox* check = nullptr;
        QList<QWidget*> inputs;
    };
    void addCondition(const QString& text, const char* name, QList<QWidget*> inputs);
    void load(const OfferFilter& settings);
    void updateInputs();

    OfferFilter m_settings;
    FirmChooser m_chooseFirm;
    qint64 m_firmId = 0;
    QString m_firmName;

    QCheckBox* m_active;
    QList<Condition> m_conditions;
    QComboBox* m_state;
    QLineEdit* m_firm;
    QPushButton* m_firmButton;
    QLineEdit* m_firmText;
    DateEdit* m_issuedFrom;
    DateEdit* m_issuedTo;
    DateEdit* m_validFrom;
    DateEdit* m_validTo;
    DateEdit* m_settledFrom;
    DateEdit* m_settledTo;
    QLineEdit* m_description;
    QRadioButton* m_withVat;
    QRadioButton* m_withoutVat;
    AmountBox* m_amountFrom;
    AmountBox* m_amountTo;
};
