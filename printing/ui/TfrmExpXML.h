#pragma once

#include "printing/XmlExport.h"
#include "store/ui/CommandBoundary.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Export do XML": the export file, an outside program started afterwards and
// whether the file is passed to it. OK runs the checks and the export
// (RunXmlExport) and closes only when the file was written; "Zpět" writes nothing.
class TfrmExpXML : public QDialog {
    Q_OBJECT
public:
    TfrmExpXML(XmlExportModule module, const XmlExportSettings& settings,
               QWidget* parent = nullptr);

    XmlExportSettings settings() const;

    void accept() override;

private:
    void chooseFile();
    void chooseProgram();
    void updateProgramControls();

    XmlExportModule m_module;
    BusyFlag m_busy;
    QLineEdit* edtSoubor;
    QPushButton* btnSoubor;
    QCheckBox* chckSpustit;
    QLineEdit* edtProgram;
    QPushButton* btnProgram;
    QCheckBox* chckParametr;
    QPushButton* btnOK;
    QPushButton* btnZpet;
    QPushButton* btnNapoveda;
};

// "Export do XML" of the offer list (Offers) and the address list (Addresses):
// the dialog filled from the list's profile values; after OK the outside program
// is started when asked and the values are written. Returns 0.
int OpenXmlExport(XmlExportModule module);
