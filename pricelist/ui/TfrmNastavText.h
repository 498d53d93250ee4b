#pragma once

#include "pricelist/ui/BulkWizardWindow.h"

#include <array>

class QPlainTextEdit;

// The bulk text wizard "Hromadné operace - nastavení textových údajů": the
// welcome page, the texts to set on the items (each behind its check box), the
// filter (main window only), the last question and the working page.
class TfrmNastavText : public BulkWizardWindow {
    Q_OBJECT
public:
    explicit TfrmNastavText(BulkWizard& wizard, QWidget* parent = nullptr);

protected:
    void readValues() override;

private:
    QWidget* buildValues();
    void updateValueControls();
    void editIdentifiers();

    std::array<QCheckBox*, size_t(BulkTextField::Count)> m_checks{};
    std::array<QWidget*, size_t(BulkTextField::Count)> m_edits{};
    QCheckBox* m_chIdentif = nullptr;
    QComboBox* m_identifAkce = nullptr;
    QLineEdit* m_identif = nullptr;
    QToolButton* m_identifButton = nullptr;
    QCheckBox* m_chDostupnost = nullptr;
    QComboBox* m_dostupnost = nullptr;
};
