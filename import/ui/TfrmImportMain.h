#pragma once

#include "import/ImportDefinitions.h"
#include "import/ImportRun.h"
#include "import/ImportWizard.h"

#include "store/ui/CommandBoundary.h"

#include <QDialog>

class DatasetModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTextEdit;
class TfrmImportNastaveni;

// "Import dat": the import wizard with its five pages. The logic is ImportWizard;
// the definition window TfrmImportNastaveni lives as long as this window.
class TfrmImportMain : public QDialog, private ImportProtocol {
    Q_OBJECT
public:
    explicit TfrmImportMain(QWidget* parent = nullptr);
    ~TfrmImportMain() override;

    ImportWizard& wizard() { return m_wizard; }
    TfrmImportNastaveni* definitionWindow() { return m_nastaveni; }
    // Shows the wizard's current page and buttons.
    void refresh();
    // The protocol as text ("Uložit protokol").
    QString protocolText() const;
    // The page 4 file field.
    void setSourceFile(const QString& path);

    // "Další >", "< Zpět", "Přerušit" (tests and the buttons).
    void next();
    void back();

private:
    QWidget* buildWelcome();
    QWidget* buildDefinitions();
    QWidget* buildMoney();
    QWidget* buildProtocol();
    QWidget* buildBeforeStart();
    void reloadList();
    void addDefinition(int kind);
    void editDefinition(ImportDefinitionEdit::Mode mode);
    void deleteDefinition();
    void saveProtocol();
    void closeEvent(class QCloseEvent* event) override;
    void reject() override;

    // ImportProtocol
    void WriteProtocolLine(const QString& text, int style) override;
    void setProgressMaximum(qint64 maximum) override;
    void setProgress(qint64 value) override;

    ImportWizard m_wizard;
    TfrmImportNastaveni* m_nastaveni;
    QStackedWidget* m_pages;
    QPushButton* m_zpet;
    QPushButton* m_dalsi;
    BusyFlag m_busy;
    QPushButton* m_zavrit;
    QPushButton* m_prerusit;
    QLabel* m_network;
    QLabel* m_loading;
    QTableView* m_grid;
    DatasetModel* m_model;
    QLabel* m_popis;
    QPushButton* m_opravit;
    QPushButton* m_kopirovat;
    QPushButton* m_vyjmout;
    QLabel* m_errorLabel;
    QTextEdit* m_protocol;
    QProgressBar* m_progress;
    QLineEdit* m_soubor;
    qint64 m_progressMaximum = 0;
    int m_progressShown = -1;
};

// OpenImport: the main-menu entry "Import dat".
void OpenImport(QWidget* parent);
