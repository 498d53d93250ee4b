#pragma once

#include "printing/ReportRegistry.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Vlastnosti tiskové sestavy": name, description, file and type of a report
// entry, for its properties, a copy or registering a file from disk.
class TfrmSestVlast : public QDialog {
public:
    TfrmSestVlast(ReportRegistry& registry, ReportRegistry::EditKind kind,
                  QWidget* parent = nullptr);

    ReportEntry values() const;
    void setValues(const ReportEntry& entry);
    // OK: the checks in order, then the registry applies the change; the dialog
    // stays open when the registry asks for another try.
    void accept() override;

    QLineEdit* edtNazev = nullptr;
    QLineEdit* edtPopis = nullptr;
    QLineEdit* edtSoubor = nullptr;
    QComboBox* cbxTyp = nullptr;
    QLabel* lblDruh = nullptr;
    QPushButton* btnVybrat = nullptr;
    QPushButton* btnOK = nullptr;
    int outcome = -1; // the registry's result after OK

private:
    void chooseFile();

    ReportRegistry& m_registry;
    ReportRegistry::EditKind m_kind;
};
