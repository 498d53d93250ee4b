#pragma once

#include "pricelist/ui/BulkWizardWindow.h"

class QDoubleSpinBox;

// The repricing wizard "Hromadné operace - přecenění": the welcome page with
// "hromadně nastavit také vybrané cenové hodnoty", the page of values to set, the
// filter (main window only), the last question and the working page.
class TfrmPreceneni : public BulkWizardWindow {
    Q_OBJECT
public:
    explicit TfrmPreceneni(BulkWizard& wizard, QWidget* parent = nullptr);

protected:
    void readValues() override;

private:
    QWidget* buildValues();
    void updateValueControls();
    void choosePriceGroup();

    QCheckBox* m_setValues;
    QCheckBox *m_chSazba, *m_chNakCena, *m_chMarze, *m_chRabat, *m_chProdCena, *m_chCenSkup,
        *m_chZaok, *m_chTypCeny, *m_chPrepocitat;
    QComboBox *m_sazba, *m_nakAkce, *m_marzeAkce, *m_rabatAkce, *m_prodAkce, *m_zaok, *m_typCeny,
        *m_prepocitat, *m_typHodnoty;
    QDoubleSpinBox *m_nakCena, *m_marze, *m_rabat, *m_prodCena;
    QLineEdit* m_cenSkup;
    QToolButton* m_cenSkupButton;
    QToolButton* m_cenSkupClear;
};
