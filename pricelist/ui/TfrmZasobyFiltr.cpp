/*
 * Builds the filter dialog and carries an ItemFilter through its controls: showConditions writes
 * one in, conditions reads it back. The controls, together with the price group id kept beside its
 * text, are the whole state. UpdateFilterControls derives what is enabled from the condition check
 * boxes; it runs after a click on one of them, after each showConditions and at each showing. OK
 * closes the dialog only when the filter's own check passes. Storno just rejects and leaves the
 * edited controls as they are, so bringing back earlier conditions takes a showConditions call.
 */
#include "pricelist/ui/TfrmZasobyFiltr.h"

#include "pricelist/Identifiers.h"
#include "pricelist/ui/FilterDialogs.h"
#include "pricelist/ui/IdentifierDialogs.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/SmallDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QCheckBox* checkBox(QWidget* parent, const QString& text, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength, bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The limit holds for setText as well as for typing: a longer string is cut when shown, and
    // conditions() then returns the cut one.
    edit->setMaxLength(maxLength);
    // Read-only stops the user's typing but not setText, which is how the identifier and price
    // group texts get filled.
    edit->setReadOnly(readOnly);
    return edit;
}

QToolButton* smallButton(QWidget* parent, const QString& text, const char* name,
                         const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setFixedWidth(26);
    return button;
}

// An enabled edit has the window colour, a disabled one the button face.
void setEditEnabled(QLineEdit* edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // The colour comes from the style's standard palette, since the edit's own palette was
    // overwritten by the previous call: after a disabling, its Base is already the button colour.
    const QColor base = edit->style()->standardPalette().color(
        QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
    // Qt picks the colour group by the state of the widget and its window, so the three get the
    // same colour; with Active alone a disabled edit would keep its old look.
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    palette.setColor(QPalette::Active, QPalette::Base, base);
    palette.setColor(QPalette::Inactive, QPalette::Base, base);
    edit->setPalette(palette);
}

} // namespace

TfrmZasobyFiltr::TfrmZasobyFiltr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZasobyFiltr"));
    setWindowTitle(QStringLiteral("Filtr"));

    auto* switchBox = new QFrame(this);
    switchBox->setFrameShape(QFrame::StyledPanel);
    m_aktivni = checkBox(switchBox,
                         QStringLiteral("filtr aktivní (chcete-li vypnout filtr, zrušte "
                                        "zaškrtnutí tohoto přepínače)"),
                         "chckFiltrAktivni");
    auto* switchLayout = new QHBoxLayout(switchBox);
    switchLayout->addWidget(m_aktivni);

    auto* conditions = new QGroupBox(QStringLiteral("Zobrazovat jen položky"), this);
    m_popisPol = checkBox(conditions, QStringLiteral("s popisem položky"), "chckPopisPol");
    m_popisPolText = lineEdit(conditions, "edtPopisPol", 50);
    m_popisPolCast = checkBox(conditions, QStringLiteral("jen část"), "chckPopisPolCast");
    m_katalog = checkBox(conditions, QStringLiteral("s katalogem"), "chckKatalog");
    m_katalogText = lineEdit(conditions, "edtKatalog", 20);
    m_katalogCast = checkBox(conditions, QStringLiteral("jen část"), "chckKatalogCast");
    m_identif = checkBox(conditions, QStringLiteral("s identifikátory"), "chckIdentif");
    m_identifText = lineEdit(conditions, "edtIdentif", kIdentifierStringLimit, true);
    m_vyberIdentif = smallButton(conditions, QStringLiteral("..."), "btnVyberIdentif",
                                 QStringLiteral("Úprava identifikátorů"));
    m_cenSkup = checkBox(conditions, QStringLiteral("s cen. skupinou"), "chckCenSkup");
    // Not typed by hand, so that this text and m_cenSkupId stay a pair; the two change together in
    // showConditions, choosePriceGroup and clearPriceGroup.
    m_cenSkupText = lineEdit(conditions, "edtCenSkup", 10, true);
    m_vyberCenSkup = smallButton(conditions, QStringLiteral("..."), "btnVyberCenSkup",
                                 QStringLiteral("Výběr cenové skupiny"));
    m_zrusitCenSkup = smallButton(conditions, QStringLiteral("x"), "btnZrusitCenSkup",
                                  QStringLiteral("Zrušení cenové skupiny"));
    m_dostupnost = checkBox(conditions, QStringLiteral("s dostupností"), "chckDostupnost");
    m_dostupnostList = new QComboBox(conditions);
    m_dostupnostList->setObjectName(QStringLiteral("cbxDostupnost"));
    // The row number in this list is what ItemFilter stores as dostupnostIndex, so the order of
    // the entries matters.
    m_dostupnostList->addItems(ItemFilter::availabilityEntries());

    auto* grid = new QGridLayout(conditions);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 260);
    grid->addWidget(m_popisPol, 0, 0);
    grid->addWidget(m_popisPolText, 0, 1);
    // Spans columns 2 and 3, because the price group row puts two buttons there.
    grid->addWidget(m_popisPolCast, 0, 2, 1, 2);
    grid->addWidget(m_katalog, 1, 0);
    grid->addWidget(m_katalogText, 1, 1);
    grid->addWidget(m_katalogCast, 1, 2, 1, 2);
    grid->addWidget(m_identif, 2, 0);
    grid->addWidget(m_identifText, 2, 1);
    grid->addWidget(m_vyberIdentif, 2, 2);
    grid->addWidget(m_cenSkup, 3, 0);
    grid->addWidget(m_cenSkupText, 3, 1);
    grid->addWidget(m_vyberCenSkup, 3, 2);
    grid->addWidget(m_zrusitCenSkup, 3, 3);
    grid->addWidget(m_dostupnost, 4, 0);
    grid->addWidget(m_dostupnostList, 4, 1);

    // clicked, unlike toggled, is not emitted by setChecked, so showConditions can set the boxes
    // one by one and refresh once at its end. The box m_aktivni is left out: the conditions can be
    // edited while the filter is switched off.
    for (QCheckBox* box : {m_popisPol, m_katalog, m_identif, m_cenSkup, m_dostupnost})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateFilterControls(); });
    connect(m_vyberIdentif, &QToolButton::clicked, this,
            [this] { runCommand([this] { editIdentifiers(); }); });
    connect(m_vyberCenSkup, &QToolButton::clicked, this,
            [this] { runCommand([this] { choosePriceGroup(); }); });
    connect(m_zrusitCenSkup, &QToolButton::clicked, this, [this] { clearPriceGroup(); });

    auto* ok = makeDialogButton(this, QStringLiteral("OK"), "btnOK",
                                QStringLiteral("Použít filtr (Enter)"));
    ok->setDefault(true);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* storno = makeDialogButton(this, QStringLiteral("Storno"), "btnStorno",
                                    QStringLiteral("Zavřít beze změny filtru (Esc)"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(switchBox);
    left->addWidget(conditions, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(ok);
    side->addWidget(storno);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(6);
    layout->addLayout(side);

    installSmallDialogKeys(this);
    // Starts from a default filter so that the enabled states match the boxes from the beginning.
    // It has to come after the controls are created, as it touches nearly all of them.
    showConditions(ItemFilter());
}

void TfrmZasobyFiltr::showEvent(QShowEvent* event)
{
    UpdateFilterControls();
    QDialog::showEvent(event);
}

void TfrmZasobyFiltr::showConditions(const ItemFilter& c)
{
    m_aktivni->setChecked(c.active);
    m_popisPol->setChecked(c.popisPol);
    m_popisPolText->setText(c.popisPolText);
    m_popisPolCast->setChecked(c.popisPolCast);
    m_katalog->setChecked(c.katalog);
    m_katalogText->setText(c.katalogText);
    m_katalogCast->setChecked(c.katalogCast);
    m_identif->setChecked(c.identif);
    m_identifText->setText(c.identifText);
    m_cenSkup->setChecked(c.cenSkup);
    m_cenSkupText->setText(c.cenSkupZkratka);
    // The id has no control of its own; without this line conditions() would pair the new text
    // with the old id.
    m_cenSkupId = c.cenSkupId;
    m_dostupnost->setChecked(c.dostupnost);
    // An index outside the list falls on its nearest end: -1 selects entry 0, and with four
    // entries 9 selects entry 3.
    m_dostupnostList->setCurrentIndex(
        qBound(0, c.dostupnostIndex, int(ItemFilter::availabilityEntries().size()) - 1));
    // Needed because setChecked above does not emit clicked.
    UpdateFilterControls();
}

// Texts and choices of unchecked conditions are returned too, so an accepted filter keeps them for
// the next time the condition is ticked.
ItemFilter TfrmZasobyFiltr::conditions() const
{
    ItemFilter c;
    c.active = m_aktivni->isChecked();
    c.popisPol = m_popisPol->isChecked();
    c.popisPolText = m_popisPolText->text();
    c.popisPolCast = m_popisPolCast->isChecked();
    c.katalog = m_katalog->isChecked();
    c.katalogText = m_katalogText->text();
    c.katalogCast = m_katalogCast->isChecked();
    c.identif = m_identif->isChecked();
    c.identifText = m_identifText->text();
    c.cenSkup = m_cenSkup->isChecked();
    c.cenSkupZkratka = m_cenSkupText->text();
    c.cenSkupId = m_cenSkupId;
    c.dostupnost = m_dostupnost->isChecked();
    c.dostupnostIndex = m_dostupnostList->currentIndex();
    return c;
}

void TfrmZasobyFiltr::UpdateFilterControls()
{
    const bool popis = m_popisPol->isChecked();
    setEditEnabled(m_popisPolText, popis);
    m_popisPolCast->setEnabled(popis);
    const bool katalog = m_katalog->isChecked();
    setEditEnabled(m_katalogText, katalog);
    m_katalogCast->setEnabled(katalog);
    // For identifiers and price group only the buttons follow the check box; their edits are
    // read-only in either state.
    m_vyberIdentif->setEnabled(m_identif->isChecked());
    m_vyberCenSkup->setEnabled(m_cenSkup->isChecked());
    m_zrusitCenSkup->setEnabled(m_cenSkup->isChecked());
    m_dostupnostList->setEnabled(m_dostupnost->isChecked());
}

void TfrmZasobyFiltr::editIdentifiers()
{
    // The method is public and can be called without the button, so an unticked condition is
    // guarded here as well.
    if (!m_vyberIdentif->isEnabled())
        return;
    // The identifier dialog works on a copy; the edit changes only when that dialog is accepted.
    QString string = m_identifText->text();
    if (EditIdentifierList(string, true) == QDialog::Accepted)
        m_identifText->setText(string);
}

void TfrmZasobyFiltr::choosePriceGroup()
{
    if (!m_vyberCenSkup->isEnabled())
        return;
    // Local copies again: a cancelled choice leaves both the id and the text untouched, an
    // accepted one replaces both.
    qint64 id = m_cenSkupId;
    QString code;
    if (ChoosePriceGroupForFilter(id, code) == QDialog::Accepted) {
        m_cenSkupId = id;
        m_cenSkupText->setText(code);
    }
}

// Empties the text and the id together, 0 being also the id's initial value. The check box stays
// ticked.
void TfrmZasobyFiltr::clearPriceGroup()
{
    m_cenSkupText->clear();
    m_cenSkupId = 0;
}

void TfrmZasobyFiltr::okClicked()
{
    // When the check returns false the dialog stays open with everything the user entered.
    if (conditions().checkBeforeAccept())
        accept();
}
