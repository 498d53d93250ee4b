#pragma once

#include "pricelist/BulkWizard.h"
#include "store/ui/CommandBoundary.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

// What the two bulk wizards share: the button bar, the welcome, filter, ready
// and working pages, and the network notice. Each wizard builds its page
// "Nastavit na položky" and reads its controls into the wizard's values.
class BulkWizardWindow : public QDialog, protected BulkProgress {
    Q_OBJECT
public:
    BulkWizardWindow(BulkWizard& wizard, const QString& title, const QString& closeText,
                     const QString& workingText, QWidget* parent);

    // The run's result once the last page ran (0), else -1.
    int runResult() const { return m_ran; }
    // Where the runs show their lines (the information window).
    void setInformationWindow(InformationWindowFn show) { m_informationWindow = std::move(show); }

protected:
    // Builds the pages; the subclass calls it at the end of its constructor.
    void buildPages(QWidget* welcomeExtra, QWidget* valuesPage);
    // Copies the controls of the wizard's own pages into its values.
    virtual void readValues() = 0;

    // The filter page's rate row (repricing only) and its rate list.
    void showRateFilter(bool shown);
    static QComboBox* rateBox(QWidget* parent, const char* name);

    BulkWizard& m_wizard;

    // BulkProgress: the working page.
    void setPhase(const QString& text) override;
    void setGroup(const QString& text) override;
    void setMaximum(qint64 maximum) override;
    void setProgress(qint64 value) override;

    void reject() override;

private:
    QWidget* buildButtons(const QString& closeText);
    QWidget* buildWelcome(QWidget* extra);
    QWidget* buildFilter();
    QWidget* buildReady();
    QWidget* buildWorking(const QString& text);
    void next();
    void back();
    void showState();
    void readFilter();
    void chooseSheet();
    void chooseGroup();
    void filterAllToggled(bool all);

    QStackedWidget* m_pages = nullptr;
    QLabel* m_network = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;

    QCheckBox* m_all = nullptr;
    QCheckBox* m_bySheet = nullptr;
    QLineEdit* m_sheet = nullptr;
    QToolButton* m_sheetButton = nullptr;
    QCheckBox* m_byGroup = nullptr;
    QLineEdit* m_group = nullptr;
    QToolButton* m_groupButton = nullptr;
    QCheckBox* m_byRate = nullptr;
    QComboBox* m_rate = nullptr;

    QWidget* m_working = nullptr;
    InformationWindowFn m_informationWindow;
    QLabel* m_groupLabel = nullptr;
    QLabel* m_phase = nullptr;
    QProgressBar* m_progress = nullptr;
    BusyFlag m_busy;
    int m_ran = -1;
};
