#pragma once

#include "app/ProgramSettings.h"
#include "printing/MailSettings.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/ui/CommandBoundary.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The settings window "Nastavení": the firm's data and logo, the offers' numbering
// series, the picture folder, the VAT rates and the rounding of offers, and the
// current user's profile switches. It only edits; LoadSettings(true) loads the
// values into it and saves them on OK.
class TfrmNastaveni : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNastaveni(QWidget* parent = nullptr);

    void setValues(const FirmSettings& settings, const FirmProfile& profile,
                   const OfferSeries& series);
    // The values as the controls hold them (the picture folder with a trailing "/").
    FirmSettings settings() const;
    OfferSeries series() const;
    // The group "E-mail" of the global page.
    void setMailValues(const MailSettings& mail);
    MailSettings mailValues() const;
    // The registry's address of the firm page (empty = the default).
    void setRegistryBase(const QString& base);
    QString registryBase() const;
    // Profile values 1, 2, 21 and 22; no template unless its box is ticked.
    void takeProfileValues(FirmProfile& profile) const;

    QTabWidget* pages() const { return m_pages; }

    // "Změnit" beside the picture folder, "..." of the template and the logo menu.
    void changePictureFolder();
    void chooseTemplate();
    void loadLogo();
    void clearLogo();
    // "Načíst z ARES" beside the IČO (and Enter in a changed IČO): the firm's own
    // data from the registry into the first page, after the comparison.
    void loadFromRegistry();

public Q_SLOTS:
    void accept() override; // requires the firm name and the series prefix

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFirmPage();
    QWidget* buildGlobalPage();
    QWidget* buildProfilePage();
    void showLogo();
    void templateBoxChanged();
    QWidget* buildMailGroup(QWidget* page);
    void mailTransportChanged();
    QWidget* registryRow(QWidget* page);
    QWidget* buildRegistryGroup(QWidget* page);

    QTabWidget* m_pages;
    QLineEdit* m_firm[12];
    QLabel* m_logoView;
    QImage m_logo;
    QLineEdit* m_prefix;
    QSpinBox* m_next;
    QSpinBox* m_digits;
    QLineEdit* m_pictureFolder;
    QPushButton* m_change;
    QToolButton* m_choosePictureFolder;
    QCheckBox* m_picturesForPrint;
    QDoubleSpinBox* m_vatBasic;
    QDoubleSpinBox* m_vatReduced;
    QCheckBox* m_round;
    QCheckBox* m_vatFromRateSums; // firm setting 18
    QCheckBox* m_printOnCreate;
    QCheckBox* m_useTemplate;
    QLineEdit* m_template;
    QToolButton* m_chooseTemplate;
    QCheckBox* m_hidePurchasePrices;
    QCheckBox* m_askOnLeave;
    QRadioButton* m_mailClient;
    QRadioButton* m_mailSmtp;
    QLineEdit* m_mailProgram;
    QLineEdit* m_smtpServer;
    QSpinBox* m_smtpPort;
    QComboBox* m_smtpSecurity;
    QLineEdit* m_smtpUser;
    QLineEdit* m_smtpPassword;
    QLineEdit* m_senderAddress;
    QLineEdit* m_senderName;
    QLineEdit* m_mailSubject;
    QPlainTextEdit* m_mailBody;
    QCheckBox* m_mailPdf;
    QLineEdit* m_smtpCaFile;
    QLineEdit* m_registryBase;
    BusyFlag m_busy;
};

// Loads the settings of the open firm (store's LoadSettings) and, with
// showWindow, shows the settings window and saves what it holds on OK: the run-time
// values, the status bar and the logo of the main window, the purchase-price
// display, then settings 1 to 17, the profile values, the logo, the series and the
// e-mail settings.
// Returns 0.
int LoadSettings(bool showWindow);
