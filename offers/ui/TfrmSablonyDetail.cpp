/*
 * Edits one template's values on a copy: setValues fills it, values() returns the result, and
 * nothing is stored here. Code, name and heading live in the line edits while the dialog is open,
 * whereas the two RTF texts live in m_values and change as soon as their editor is accepted. OK
 * goes through okClicked, which normalises and checks the code before the dialog closes.
 */
#include "offers/ui/TfrmSablonyDetail.h"

#include "offers/ui/TfrmEditTRtf.h"
#include "store/Ui.h"
#include "store/ui/PurchasePriceAction.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// QLineEdit applies maxLength to setText as well as to typing, so a longer loaded value is cut: to
// 10 characters for the code, to 50 for the name and heading.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}
} // namespace

TfrmSablonyDetail::TfrmSablonyDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSablonyDetail"));
    setWindowTitle(QStringLiteral("Detail šablony"));

    m_zkratka = lineEdit(this, "edtZkratka", 10);
    m_zkratka->setMaximumWidth(140);
    m_nazev = lineEdit(this, "edtNazev", 50);
    m_nadpis = lineEdit(this, "edtNadpis", 50);
    // Codes are upper case: every typed letter is converted at once.
    connect(m_zkratka, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        // setText would drop the selection and the undo history, so it is skipped when the text is
        // already upper case.
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the position is restored: typing b between A and
        // C leaves the cursor at 2, and it is still 2 after the text becomes ABC. setText does not
        // emit textEdited, so this handler does not call itself.
        const int cursor = m_zkratka->cursorPosition();
        m_zkratka->setText(upper);
        m_zkratka->setCursorPosition(cursor);
    });

    auto* pred = new QPushButton(QStringLiteral("Text před položkami"), this);
    pred->setObjectName(QStringLiteral("btnTextPred"));
    // An auto-default button takes Enter while it has focus; turning that off here and on the
    // others leaves Enter to OK.
    pred->setAutoDefault(false);
    auto* za = new QPushButton(QStringLiteral("Text za položkami"), this);
    za->setObjectName(QStringLiteral("btnTextZa"));
    za->setAutoDefault(false);
    connect(pred, &QPushButton::clicked, this, &TfrmSablonyDetail::editTextPred);
    connect(za, &QPushButton::clicked, this, &TfrmSablonyDetail::editTextZa);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Zkratka šablony"), m_zkratka);
    form->addRow(QStringLiteral("Název šablony"), m_nazev);
    form->addRow(QStringLiteral("Nadpis dokladu"), m_nadpis);
    auto* texts = new QHBoxLayout;
    texts->addWidget(pred);
    texts->addWidget(za);
    texts->addStretch(1);
    form->addRow(QString(), texts);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_ok->setDefault(true);
    auto* storno = new QPushButton(QStringLiteral("Storno"), this);
    storno->setObjectName(QStringLiteral("btnStorno"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    storno->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TfrmSablonyDetail::okClicked);
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    new PurchasePriceAction(this);
    m_zkratka->setFocus();
}

void TfrmSablonyDetail::setValues(const TemplateValues& values)
{
    m_values = values;
    m_zkratka->setText(values.zkratka);
    m_nazev->setText(values.nazev);
    // Cursor at the start, so a text wider than the field shows its beginning.
    m_nazev->setCursorPosition(0);
    m_nadpis->setText(values.nadpis);
    m_nadpis->setCursorPosition(0);
}

TemplateValues TfrmSablonyDetail::values() const
{
    // Starting from m_values carries over what has no line edit here, such as the two RTF texts.
    TemplateValues v = m_values;
    v.zkratka = m_zkratka->text();
    v.nazev = m_nazev->text();
    v.nadpis = m_nadpis->text();
    return v;
}

void TfrmSablonyDetail::setCanSave(bool canSave)
{
    m_ok->setEnabled(canSave);
}

void TfrmSablonyDetail::editTextPred()
{
    editText(m_values.textPred);
}

void TfrmSablonyDetail::editTextZa()
{
    editText(m_values.textZa);
}

// The reference points into m_values, so an accepted edit lands there at once and a cancelled one
// leaves the text as it was. Cancelling this dialog later does not undo it in m_values.
void TfrmSablonyDetail::editText(QString& text)
{
    TfrmEditTRtf editor(this);
    editor.setRtf(text);
    if (ui().exec(editor) == QDialog::Accepted)
        text = editor.rtf();
}

void TfrmSablonyDetail::okClicked()
{
    const QString code = templateCode(m_zkratka->text());
    // The normalised code is written back before the check, so the user sees what was checked and
    // values() returns that same form. If the check fails, the dialog stays open with the focus on
    // the code.
    m_zkratka->setText(code);
    if (!checkTemplateCode(code)) {
        m_zkratka->setFocus();
        return;
    }
    accept();
}
