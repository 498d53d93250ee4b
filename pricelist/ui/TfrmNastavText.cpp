/*
 * Builds the wizard page on which the user picks texts, identifiers and availability for a bulk
 * change, and copies the choices into the wizard's settings. A value is paired with a check box
 * that both enables its controls and is stored as the flag beside the value. The text fields live
 * in two parallel arrays indexed by BulkTextField, so one loop can create, enable or read them.
 * Toggling a check box leads to updateValueControls, while readValues moves the state of the
 * controls into m_wizard.texts.
 */
#include "pricelist/ui/TfrmNastavText.h"

#include "pricelist/ItemCard.h"
#include "pricelist/ui/IdentifierDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The check and edit strings become Qt object names through QLatin1String and must stay ASCII; the
// caption is shown to the user and is decoded as UTF-8.
struct FieldCaption {
    const char* caption;
    const char* check;
    const char* edit;
};

// The page's captions in the order of BulkTextField.
constexpr FieldCaption kCaptions[] = {
    {"Popis", "chckPopis", "edtPopis"},          {"Katalog", "chckKatalog", "edtKatalog"},
    {"Čárový kód", "chckBarCode", "edtBarCode"}, {"PLU", "chckPLU", "edtPLU"},
    {"Zkratku", "chckZkratka", "edtZkratka"},    {"Měrnou jednotku", "chckTextMJ", "edtTextMJ"},
    {"Poznámku", "chckPoznamka", "memPoznamka"}};

} // namespace

TfrmNastavText::TfrmNastavText(BulkWizard& wizard, QWidget* parent)
    : BulkWizardWindow(wizard, QStringLiteral("Hromadné operace - nastavení textových údajů"),
                       QStringLiteral("Zavřít"), QString::fromUtf8(BulkTextMessages::Working),
                       parent)
{
    setObjectName(QStringLiteral("frmNastavText"));
    // The argument is evaluated first, so the controls exist before the base class gets the page.
    // This wizard has no extra option to hand over, hence the nullptr.
    buildPages(nullptr, buildValues());
    showRateFilter(false);
    resize(640, 460);
}

QWidget* TfrmNastavText::buildValues()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout;
    // The loop index serves as enum value, array index and grid row at once. A new BulkTextField
    // therefore needs its entry in kCaptions at the same position, or captions and values shift
    // against each other.
    for (int f = 0; f < int(BulkTextField::Count); ++f) {
        auto* c = new QCheckBox(QString::fromUtf8(kCaptions[f].caption), page);
        c->setObjectName(QLatin1String(kCaptions[f].check));
        QWidget* edit;
        if (BulkTextField(f) == BulkTextField::Poznamka) {
            auto* memo = new QPlainTextEdit(page);
            // Without this, Tab would type a tab character into the memo instead of moving on to
            // the next control.
            memo->setTabChangesFocus(true);
            memo->setFixedHeight(64);
            edit = memo;
        } else {
            auto* line = new QLineEdit(page);
            // The length limit is set on the single-line fields only; the memo gets none here.
            line->setMaxLength(bulkTextLimit(BulkTextField(f)));
            edit = line;
        }
        edit->setObjectName(QLatin1String(kCaptions[f].edit));
        m_checks[size_t(f)] = c;
        m_edits[size_t(f)] = edit;
        grid->addWidget(c, f, 0, Qt::AlignTop);
        grid->addWidget(edit, f, 1, 1, 3);
        connect(c, &QCheckBox::toggled, this, &TfrmNastavText::updateValueControls);
    }
    // Identifiers and availability continue below the text fields: with seven fields in rows 0 to
    // 6 they take rows 7 and 8.
    int row = int(BulkTextField::Count);
    m_chIdentif = new QCheckBox(QStringLiteral("Identifikátory"), page);
    m_chIdentif->setObjectName(QStringLiteral("chckIdentif"));
    m_identifAkce = new QComboBox(page);
    m_identifAkce->setObjectName(QStringLiteral("cbxIdentifAkce"));
    // The order matters, because readValues casts the index straight to IdentifierChange.
    m_identifAkce->addItems(
        {QStringLiteral("Nastavit jednotně"), QStringLiteral("Přidat"), QStringLiteral("Odebrat")});
    m_identif = new QLineEdit(page);
    m_identif->setObjectName(QStringLiteral("edtIdentif"));
    // Typing is blocked, so the list of identifiers changes only through editIdentifiers.
    m_identif->setReadOnly(true);
    m_identifButton = new QToolButton(page);
    m_identifButton->setObjectName(QStringLiteral("btnIdentif"));
    m_identifButton->setText(QStringLiteral("..."));
    m_identifButton->setToolTip(QStringLiteral("Úprava identifikátorů"));
    grid->addWidget(m_chIdentif, row, 0);
    grid->addWidget(m_identifAkce, row, 1);
    grid->addWidget(m_identif, row, 2);
    grid->addWidget(m_identifButton, row, 3);
    ++row;
    m_chDostupnost = new QCheckBox(QStringLiteral("Dostupnost"), page);
    m_chDostupnost->setObjectName(QStringLiteral("chckDostupnost"));
    m_dostupnost = new QComboBox(page);
    m_dostupnost->setObjectName(QStringLiteral("cbxDostupnost"));
    m_dostupnost->addItems(ItemCard::availabilityTexts());
    grid->addWidget(m_chDostupnost, row, 0);
    grid->addWidget(m_dostupnost, row, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    auto* heading = new QLabel(QStringLiteral("Nastavit na položky"), page);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(m_chIdentif, &QCheckBox::toggled, this, &TfrmNastavText::updateValueControls);
    connect(m_chDostupnost, &QCheckBox::toggled, this, &TfrmNastavText::updateValueControls);
    connect(m_identifButton, &QToolButton::clicked, this, &TfrmNastavText::editIdentifiers);
    // The check boxes start unchecked and have emitted nothing yet, so the first call is what
    // disables the value controls.
    updateValueControls();
    return page;
}

void TfrmNastavText::updateValueControls()
{
    for (size_t f = 0; f < m_checks.size(); ++f)
        m_edits[f]->setEnabled(m_checks[f]->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{m_identifAkce, m_identif, m_identifButton})
        w->setEnabled(m_chIdentif->isChecked());
    m_dostupnost->setEnabled(m_chDostupnost->isChecked());
}

void TfrmNastavText::editIdentifiers()
{
    // The editor works on a local string, which reaches the field only after Accepted; a cancelled
    // edit leaves the old list.
    runCommand([this] {
        QString string = m_identif->text();
        if (EditIdentifierList(string, true) == QDialog::Accepted)
            m_identif->setText(string);
    });
}

// Values are copied even when their check box is off, so a text can be stored with check = false.
// Code using the settings has to look at the flag first.
void TfrmNastavText::readValues()
{
    BulkTextSettings& s = m_wizard.texts;
    for (size_t f = 0; f < m_checks.size(); ++f) {
        s.texts[f].check = m_checks[f]->isChecked();
        // buildValues creates just two kinds of editor, so whatever is not a QPlainTextEdit can be
        // cast to QLineEdit without a test. A third kind would need its own branch here.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(m_edits[f]))
            s.texts[f].value = memo->toPlainText();
        else
            s.texts[f].value = static_cast<QLineEdit*>(m_edits[f])->text();
    }
    s.checkIdentif = m_chIdentif->isChecked();
    s.identifAction = IdentifierChange(m_identifAkce->currentIndex());
    s.identif = m_identif->text();
    s.checkDostupnost = m_chDostupnost->isChecked();
    s.dostupnost = ItemCard::availabilityCode(m_dostupnost->currentIndex());
}
