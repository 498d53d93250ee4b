#pragma once

#include "printing/ReportEngine.h"
#include "printing/ReportRegistry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

// The print window "Tisk" of one print function: the report list, the printer,
// the page range and copies, print / preview / PDF, and with "upravit tisk.
// sestavu" the report maintenance (edit, copy, remove, properties, add from disk).
class TfrmTisk : public QDialog {
public:
    TfrmTisk(int code, const QString& filter, QWidget* parent = nullptr);
    ~TfrmTisk() override;

    ReportRegistry& registry() { return m_registry; }
    // After the window closed: the module's print tables are closed, the report
    // list and the chosen defaults stored (database errors reach the caller).
    void finish();

    // The commands (also called by tests).
    void print();
    void preview();
    void savePdf();
    void editReport();
    void copyReport();
    void reportProperties();
    void addReport();
    void removeReport();
    void setReportAsDefault();
    void setPrinterAsDefault();
    void exportReport(); // codes 102 and 103
    void chooseExportFile();
    // The link "zde": the offer of the offer list's current row by e-mail.
    void sendMail();

    QListWidget* grSestavy = nullptr;
    QLabel* lblPopis = nullptr;
    QComboBox* cbxTiskarna = nullptr;
    QToolButton* btnNastTiskarny = nullptr;
    QSpinBox* edtOdStranky = nullptr;
    QSpinBox* edtDoStranky = nullptr;
    QSpinBox* edtKopie = nullptr;
    QCheckBox* chckUpravitSestavu = nullptr;
    QPushButton* btnOpravitSestavu = nullptr;
    QPushButton* btnVytvoritKopii = nullptr;
    QPushButton* btnVyjmoutSestavu = nullptr;
    QPushButton* btnVlastnostiSestavy = nullptr;
    QPushButton* btnPridatSestavu = nullptr;
    QPushButton* btnTisk = nullptr;
    QPushButton* btnNahled = nullptr;
    QPushButton* btnPdf = nullptr;
    QPushButton* btnStorno = nullptr;
    QGroupBox* grpFunkce = nullptr;      // "Přídavné funkce" ("Exportovat do souboru")
    QLabel* lblPoslatMail = nullptr;     // the link "zde"
    QLineEdit* edtSoubor = nullptr;      // exports: the output file
    QPushButton* btnProchazet = nullptr; // exports: "..."
    QPushButton* btnExport = nullptr;    // exports, in the place of btnTisk

private:
    void fillList();
    void currentChanged();
    void showMaintenance(bool show);
    int prepare();
    QString printerName() const;
    void closeUnlessEditing();
    void updateMailLink();

    int m_code;
    ReportRegistry m_registry;
    ReportEngine m_engine;
    bool m_filling = false;
};
