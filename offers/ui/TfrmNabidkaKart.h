#pragma once

#include "offers/BulkOperations.h"

#include <QDialog>

class OfferCard;
class DatasetModel;
class QAction;
class QCheckBox;
class QComboBox;
class DateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class RichTextEditor;
class OfferItemsGrid;

// The offer card window: edits the OfferCard model (header, texts, note,
// documents, items and totals); the model writes on OK. The card's actions take
// their keys wherever the focus is.
class TfrmNabidkaKart : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNabidkaKart(OfferCard& card, QWidget* parent = nullptr);
    ~TfrmNabidkaKart() override;

    // OK (Shift+F12): validates; nothing while OK is disabled.
    void accept() override;
    // Storno, Esc, the close button: asks when changed and profile value 21 is set.
    void reject() override;

    // The card's commands, callable from tests as the buttons call them.
    void releaseNumber();
    void changeTitle();
    void chooseAddress();
    void showAddressDetail();
    void levelFromAddressToggled(bool checked);
    void choosePriceLevel();
    void clearPriceLevel();
    void chooseTemplate();
    void bulkValue(BulkKind kind);
    void applyCurrentLevel();
    void updateAllPrices();
    void addItem();
    void addItemsFromPriceList();
    void editItem();
    void removeItem();
    void moveItem(int direction);
    void setItemLocks(bool locked);
    void showIdentifierBreakdown();
    // "Nová verze" (Alt+N) and "Verze…" (Alt+R): the versions of the offer.
    void makeNewVersion();
    void showVersions();
    void addDocument();
    void editDocument();
    void removeDocument();
    void openDocument();

    // UpdateOfferTotals and UpdateItemButtons.
    void updateTotals();
    void updateItemButtons();

    OfferItemsGrid* itemsGrid() const { return grPolozky; }
    QPushButton* okButton() const { return btnOK; }
    QTabWidget* pages() const { return pcNabidka; }
    QLabel* marksLabel() const { return lblOznaceno; }
    // "součet ozn.", stored into profile value 39 when the card closes.
    bool sumMarked() const;
    // Whether "Přidat položku z ceníku" left the price-list window open for more items.
    bool priceListKept() const { return m_priceListKept; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeaderPage();
    QWidget* buildDocumentsPage();
    QWidget* buildItemsPanel();
    QWidget* buildTotalsPanel();
    void bindKeys();
    void loadFromCard();
    void syncToCard();
    void showEffectiveLevel();
    void showAddressState();
    void showStateColours();
    void showVersion();
    void updateMarks();
    void updatePurchaseDisplay();
    void reloadItems();
    void reloadDocuments();
    void askLevelQuestion(const QString& question);
    void runLevelUpdate(LevelSource source, ItemScope scope);
    void storeTextsToCard();
    void markChanged();

    OfferCard& m_card;
    bool m_loading = false;
    bool m_priceListKept = false;
    QString m_shownLevel;

    QTabWidget* pcNabidka;
    QLineEdit* edtCisloDokl;
    QPushButton* btnZrusCislo;
    QLineEdit* edtPopisDokl;
    QComboBox* cbxZpusobPlatby;
    QComboBox* cbxDoprava;
    DateEdit* edtDatVystaveni;
    DateEdit* edtDatPlatnost;
    DateEdit* edtDatVyrizeni;
    QComboBox* cbxStav;
    QFrame* pnlStav;
    QLineEdit* edtAdrNazev;
    QLineEdit* edtAdrKontakt;
    QLineEdit* edtAdrUlice;
    QLineEdit* edtAdrPsc;
    QLineEdit* edtAdrMisto;
    QPushButton* btnVyberAdresu;
    QPushButton* btnDetailAdresy;
    QCheckBox* chckCHzadresy;
    QLineEdit* edtCenHlad;
    QPushButton* btnVyberCenHlad;
    QPushButton* btnZrusitCenHlad;
    RichTextEditor* reTextPred;
    RichTextEditor* reTextZa;
    QPlainTextEdit* memPoznamka;
    QTableView* grDokumenty;
    DatasetModel* m_documentModel;
    QPushButton* btnOtevritDoc;
    QPushButton* btnOpravitDoc;
    QPushButton* btnSmazatDoc;

    OfferItemsGrid* grPolozky;
    QPushButton* btnPridatPol;
    QPushButton* btnPridatSklPol;
    QPushButton* btnOpravitPol;
    QPushButton* btnVyjmoutPol;
    QPushButton* btnPolNahoru;
    QPushButton* btnPolDolu;
    QPushButton* btnMarze;
    QPushButton* btnRabat;
    QPushButton* btnSleva;
    QToolButton* btnAktualizovat;
    QCheckBox* chckSouctovat;
    QLabel* lblOznaceno;

    QLabel* lblCelkemBDPH;
    QLabel* lblZaokrouhleni;
    QLabel* lblCelkemSDPH;
    QLabel* lblCelkemNC;
    QLabel* lblZisk;
    QList<QWidget*> m_profitWidgets;
    QList<QWidget*> m_roundingWidgets; // the "Zaokrouhlení" line
    QList<QWidget*> m_purchaseWidgets;
    QLabel* lblCelkemZaokr;

    QLabel* lblVerze;
    QPushButton* btnNovaVerze;
    QPushButton* btnVerze;
    QPushButton* btnOK;
    QPushButton* btnStorno;
};
