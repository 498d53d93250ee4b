/*
 * Edits an offer filter through rows that each have a check box and the inputs it enables. load
 * puts a filter into the widgets and current reads them back, while m_settings holds the last
 * accepted filter between the two. accept replaces m_settings only after the filter's own check
 * has passed, so leaving by Storno changes nothing there, and restart brings the widgets back to
 * it before the next showing. The chosen firm is kept apart as ID and name, because its line can
 * show only text.
 */
#include "offers/ui/TfrmNabFiltr.h"

#include "addressbook/AddressList.h"
#include "addressbook/ui/AddressListWindow.h"
#include "store/Columns.h"
#include "store/Ui.h"
#include "store/ui/AmountBox.h"
#include "store/ui/DateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These numbers index m_conditions, so they must follow the order of the addCondition calls;
// rowWidgets in the constructor and the checks array in load use the same order. A new value has
// to go into all four places at the same position. For example CFirmText is 3, so the fourth
// addCondition call must be the firm text row.
enum ConditionIndex {
    CState,
    CPending,
    CFirm,
    CFirmText,
    CIssued,
    CValidity,
    CSettled,
    CDescription,
    CAmount
};

const QString kFirmPrompt = QStringLiteral("vyberte z adresáře firem >>>");

// True only when the address list ended with 1 and stands on a row; id and name are written just
// in that case. The list is closed on both ways out, and only after the row has been copied.
bool chooseFromAddressList(qint64& id, QString& name)
{
    if (OpenAddressList(ListWindowMode::Choose, false, 0) != 1) {
        addressList().close();
        return false;
    }
    const Dataset& q = AddressList::query();
    const bool chosen = addressList().hasRows() && !q.eof();
    if (chosen) {
        id = q.integer(Col::ID);
        name = q.text(Col::Nazev);
    }
    addressList().close();
    return chosen;
}

// The box refuses an empty date, so it starts on today; load follows the same rule and shows today
// for a date that is not valid.
DateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* e = new DateEdit(name, DateEdit::Empty::Refused, parent);
    e->setDate(QDate::currentDate());
    return e;
}

AmountBox* amountEdit(QWidget* parent, const char* name)
{
    auto* e = new AmountBox(name, 4, parent);
    e->setRange(-999999999999.0, 999999999999.0);
    e->setGroupSeparatorShown(true);
    e->setMinimumWidth(130);
    return e;
}

// Two inputs side by side with a dash between them.
QWidget* pairOf(QWidget* parent, QWidget* first, QWidget* second)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    first->setParent(w);
    second->setParent(w);
    h->addWidget(first);
    h->addWidget(new QLabel(QStringLiteral("–"), w));
    h->addWidget(second);
    h->addStretch(1);
    return w;
}

} // namespace

TfrmNabFiltr::TfrmNabFiltr(QWidget* parent) : QDialog(parent), m_chooseFirm(chooseFromAddressList)
{
    setObjectName(QStringLiteral("frmNabFiltr"));
    setWindowTitle(QStringLiteral("Filtr"));

    auto* layout = new QVBoxLayout(this);
    m_active = new QCheckBox(
        QStringLiteral("filtr aktivní (chcete-li vypnout filtr, zrušte zaškrtnutí tohoto "
                       "přepínače)"),
        this);
    m_active->setObjectName(QStringLiteral("chckAktivni"));
    layout->addWidget(m_active);

    auto* group = new QGroupBox(QStringLiteral("Zobrazovat jen nabídky"), this);
    group->setObjectName(QStringLiteral("gbPodminky"));
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);

    m_state = new QComboBox(group);
    m_state->setObjectName(QStringLiteral("cbStav"));
    m_state->addItems(offerStateTexts());
    m_firm = new QLineEdit(group);
    m_firm->setObjectName(QStringLiteral("edtFirma"));
    m_firm->setReadOnly(true);
    m_firmButton = new QPushButton(QStringLiteral("Výběr firmy z adresáře"), group);
    m_firmButton->setObjectName(QStringLiteral("btnVyberFirmy"));
    // The caption whole: the style's size hint left its last letter cut.
    m_firmButton->setMinimumWidth(
        m_firmButton->fontMetrics().horizontalAdvance(m_firmButton->text()) + 28);
    connect(m_firmButton, &QPushButton::clicked, this, &TfrmNabFiltr::chooseFirm);
    m_firmText = new QLineEdit(group);
    m_firmText->setObjectName(QStringLiteral("edtFirmaText"));
    m_firmText->setMaxLength(50);
    m_issuedFrom = dateEdit(group, "dtVystaveniOd");
    m_issuedTo = dateEdit(group, "dtVystaveniDo");
    m_validFrom = dateEdit(group, "dtPlatnostiOd");
    m_validTo = dateEdit(group, "dtPlatnostiDo");
    m_settledFrom = dateEdit(group, "dtVyrizeniOd");
    m_settledTo = dateEdit(group, "dtVyrizeniDo");
    m_description = new QLineEdit(group);
    m_description->setObjectName(QStringLiteral("edtPopis"));
    m_description->setMaxLength(50);
    m_withVat = new QRadioButton(QStringLiteral("s DPH"), group);
    m_withVat->setObjectName(QStringLiteral("rbSDPH"));
    m_withoutVat = new QRadioButton(QStringLiteral("bez DPH"), group);
    m_withoutVat->setObjectName(QStringLiteral("rbBezDPH"));
    m_amountFrom = amountEdit(group, "edtCastkaOd");
    m_amountTo = amountEdit(group, "edtCastkaDo");

    auto* firmRow = new QWidget(group);
    auto* firmLayout = new QHBoxLayout(firmRow);
    firmLayout->setContentsMargins(0, 0, 0, 0);
    m_firm->setParent(firmRow);
    m_firmButton->setParent(firmRow);
    firmLayout->addWidget(m_firm, 1);
    firmLayout->addWidget(m_firmButton);

    auto* amountRow = new QWidget(group);
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    // Both radio buttons move to the same parent, since Qt makes them exclude each other only
    // among children of one parent.
    m_withVat->setParent(amountRow);
    m_withoutVat->setParent(amountRow);
    amountLayout->addWidget(m_withVat);
    amountLayout->addWidget(m_withoutVat);
    amountLayout->addWidget(pairOf(amountRow, m_amountFrom, m_amountTo), 1);

    addCondition(QStringLiteral("se stavem"), "chckStav", {m_state});
    addCondition(QStringLiteral("nevyřízené"), "chckNevyrizene", {});
    addCondition(QStringLiteral("s názvem firmy (z adresáře)"), "chckFirma",
                 {m_firm, m_firmButton});
    addCondition(QStringLiteral("s názvem firmy obsahující text"), "chckFirmaText", {m_firmText});
    addCondition(QStringLiteral("s datem vystavení"), "chckVystaveni", {m_issuedFrom, m_issuedTo});
    addCondition(QStringLiteral("s datem platnosti"), "chckPlatnosti", {m_validFrom, m_validTo});
    addCondition(QStringLiteral("s datem vyřízení (zamítnutí)"), "chckVyrizeni",
                 {m_settledFrom, m_settledTo});
    addCondition(QStringLiteral("s popisem obsahující text"), "chckPopis", {m_description});
    addCondition(QStringLiteral("s celk. částkou"), "chckCastka",
                 {m_withVat, m_withoutVat, m_amountFrom, m_amountTo});

    // One entry per condition, in the order of m_conditions; the null stands for the condition
    // without inputs, whose second column stays empty.
    const QList<QWidget*> rowWidgets = {
        m_state,
        nullptr,
        firmRow,
        m_firmText,
        pairOf(group, m_issuedFrom, m_issuedTo),
        pairOf(group, m_validFrom, m_validTo),
        pairOf(group, m_settledFrom, m_settledTo),
        m_description,
        amountRow,
    };
    for (int i = 0; i < m_conditions.size(); ++i) {
        grid->addWidget(m_conditions[i].check, i, 0);
        if (rowWidgets[i])
            grid->addWidget(rowWidgets[i], i, 1);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmNabFiltr::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_active, &QCheckBox::toggled, this, [this] { updateInputs(); });
    // Comes last, because load touches each input and condition built above.
    load(m_settings);
}

// The box belongs to the dialog only until the grid layout moves it into the group. A change of
// any box refreshes the inputs of all rows, so no handler has to know its own row.
void TfrmNabFiltr::addCondition(const QString& text, const char* name, QList<QWidget*> inputs)
{
    Condition c;
    c.check = new QCheckBox(text, this);
    c.check->setObjectName(QLatin1String(name));
    c.inputs = std::move(inputs);
    connect(c.check, &QCheckBox::toggled, this, [this] { updateInputs(); });
    m_conditions << c;
}

// Besides being enabled or disabled, each input gets a matching background. Both colours are read
// from the dialog's palette and not from the input's, which this method overwrites; so a row
// switched off and on again gets its normal colour back.
void TfrmNabFiltr::updateInputs()
{
    const QColor window = palette().color(QPalette::Active, QPalette::Base);
    const QColor buttonFace = palette().color(QPalette::Active, QPalette::Button);
    for (const Condition& c : m_conditions) {
        const bool on = c.check->isChecked();
        for (QWidget* input : c.inputs) {
            input->setEnabled(on);
            QPalette p = input->palette();
            p.setColor(QPalette::Base, on ? window : buttonFace);
            input->setPalette(p);
        }
    }
}

void TfrmNabFiltr::load(const OfferFilter& s)
{
    m_active->setChecked(s.active);
    // Listed in ConditionIndex order, since the loop below pairs them with the boxes by position.
    const bool checks[] = {s.byState,    s.pending,   s.byFirm,        s.byFirmText, s.byIssued,
                           s.byValidity, s.bySettled, s.byDescription, s.byAmount};
    for (int i = 0; i < m_conditions.size(); ++i)
        m_conditions[i].check->setChecked(checks[i]);
    // A state outside the list goes to the nearest end: with five texts, 7 becomes 4 and -1
    // becomes 0.
    m_state->setCurrentIndex(qBound(0, s.state, int(offerStateTexts().size()) - 1));
    m_firmId = s.firmId;
    m_firmName = s.firmName;
    // The prompt appears only when both name and ID are missing; an ID without a name gives an
    // empty line.
    m_firm->setText(s.firmName.isEmpty() && s.firmId == 0 ? kFirmPrompt : s.firmName);
    m_firmText->setText(s.firmText);
    const QDate today = QDate::currentDate();
    auto date = [&](DateEdit* e, const QDate& d) { e->setDate(d.isValid() ? d : today); };
    date(m_issuedFrom, s.issuedFrom);
    date(m_issuedTo, s.issuedTo);
    date(m_validFrom, s.validFrom);
    date(m_validTo, s.validTo);
    date(m_settledFrom, s.settledFrom);
    date(m_settledTo, s.settledTo);
    m_description->setText(s.descriptionText);
    m_withVat->setChecked(s.amountWithVat);
    // Qt ignores the unchecking of the checked button in an exclusive pair, so it is the call
    // passing true that switches the choice, whichever of the two it is.
    m_withoutVat->setChecked(!s.amountWithVat);
    m_amountFrom->setValue(s.amountFrom);
    m_amountTo->setValue(s.amountTo);
    // setChecked sends toggled only on a real change, so boxes that were already right would leave
    // their inputs as they were without this call.
    updateInputs();
}

// The given filter also becomes the one that restart returns to, not just what the inputs show.
void TfrmNabFiltr::setSettings(const OfferFilter& settings)
{
    m_settings = settings;
    load(m_settings);
}

// Rows that are switched off are read too, so their texts, dates and amounts come back at the next
// load. The firm is taken from the members and not from its line, which may be showing the prompt.
OfferFilter TfrmNabFiltr::current() const
{
    OfferFilter s;
    s.active = m_active->isChecked();
    s.byState = m_conditions[CState].check->isChecked();
    s.state = m_state->currentIndex();
    s.pending = m_conditions[CPending].check->isChecked();
    s.byFirm = m_conditions[CFirm].check->isChecked();
    s.firmId = m_firmId;
    s.firmName = m_firmName;
    s.byFirmText = m_conditions[CFirmText].check->isChecked();
    s.firmText = m_firmText->text();
    s.byIssued = m_conditions[CIssued].check->isChecked();
    s.issuedFrom = m_issuedFrom->date();
    s.issuedTo = m_issuedTo->date();
    s.byValidity = m_conditions[CValidity].check->isChecked();
    s.validFrom = m_validFrom->date();
    s.validTo = m_validTo->date();
    s.bySettled = m_conditions[CSettled].check->isChecked();
    s.settledFrom = m_settledFrom->date();
    s.settledTo = m_settledTo->date();
    s.byDescription = m_conditions[CDescription].check->isChecked();
    s.descriptionText = m_description->text();
    s.byAmount = m_conditions[CAmount].check->isChecked();
    s.amountWithVat = m_withVat->isChecked();
    s.amountFrom = m_amountFrom->value();
    s.amountTo = m_amountTo->value();
    return s;
}

// A cancelled choice returns before anything is assigned, so the earlier firm stays. The local
// variables keep a chooser that gives up halfway from leaving half of a firm behind.
void TfrmNabFiltr::chooseFirm()
{
    qint64 id = 0;
    QString name;
    if (!m_chooseFirm || !m_chooseFirm(id, name))
        return;
    m_firmId = id;
    m_firmName = name;
    m_firm->setText(name);
}

// check works on a copy read from the inputs, so a refused filter never reaches m_settings.
void TfrmNabFiltr::accept()
{
    const OfferFilter s = current();
    if (!s.check())
        return;
    m_settings = s;
    QDialog::accept();
}

void TfrmNabFiltr::restart()
{
    load(m_settings);
}
