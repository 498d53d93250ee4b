/*
 * Edits the title, rich text and flags of one note in a modal card. The static edit() is the whole
 * path: it builds the card, loads it with setValues(), runs it and writes values() back into the
 * caller's struct. A read-only card still opens and shows its note, but it can change nothing for
 * the caller, because OK is disabled and edit() returns false in any case.
 */
#include "app/ui/TfrmKartaPozn.h"

#include "store/Ui.h"
#include "store/ui/RichTextEditor.h"
#include "store/ui/SmallDialogSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmKartaPozn::TfrmKartaPozn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKartaPozn"));
    setWindowTitle(QStringLiteral("Karta poznámky"));

    auto* title = new QLabel(QStringLiteral("Nadpis poznámky"), this);
    m_nadpis = new QLineEdit(this);
    m_nadpis->setObjectName(QStringLiteral("edtNadpis"));
    m_nadpis->setMaxLength(50);
    title->setBuddy(m_nadpis);

    m_text = new RichTextEditor(this);
    m_text->setObjectName(QStringLiteral("redPoznamka"));

    m_zobrazOst = new QCheckBox(QStringLiteral("zobrazit i ostatním uživatelům"), this);
    m_zobrazOst->setObjectName(QStringLiteral("chckZobrazOst"));
    m_viditelna = new QCheckBox(QStringLiteral("viditelná ve všech firmách"), this);
    m_viditelna->setObjectName(QStringLiteral("chckViditelna"));
    m_vyrizeno = new QCheckBox(QStringLiteral("vyřízeno"), this);
    m_vyrizeno->setObjectName(QStringLiteral("chckVyrizeno"));

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_zobrazOst);
    boxes->addSpacing(12);
    boxes->addWidget(m_viditelna);
    boxes->addSpacing(12);
    boxes->addWidget(m_vyrizeno);
    boxes->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_nadpis);
    // The stretch of 1 gives the text the extra height when the card is enlarged.
    layout->addWidget(m_text, 1);
    layout->addLayout(boxes);
    layout->addWidget(buttons);

    installSmallDialogKeys(this); // Ctrl+Q; minimising minimises the application
    resize(640, 460);
}

void TfrmKartaPozn::setValues(const NoteCardValues& values, bool readOnly)
{
    m_nadpis->setText(values.nazev);
    m_text->setRtf(values.detail);
    m_zobrazOst->setChecked(values.zobrazOst);
    m_viditelna->setChecked(values.viditelna);
    m_vyrizeno->setChecked(values.vyrizeno);
    // Only OK is locked. The fields still accept typing, but edit() drops what was typed.
    m_ok->setEnabled(!readOnly);
}

NoteCardValues TfrmKartaPozn::values() const
{
    // Builds a new struct from the widgets, and edit() assigns it whole over the caller's. A field
    // added to NoteCardValues therefore needs a line here and in setValues(), or the caller's
    // value is lost.
    NoteCardValues v;
    v.nazev = m_nadpis->text();
    v.detail = m_text->rtf();
    v.zobrazOst = m_zobrazOst->isChecked();
    v.viditelna = m_viditelna->isChecked();
    v.vyrizeno = m_vyrizeno->isChecked();
    return v;
}

void TfrmKartaPozn::showEvent(QShowEvent* event)
{
    // The base class handles the event first; the focus set afterwards replaces the one the dialog
    // would start with.
    QDialog::showEvent(event);
    m_text->edit()->setFocus(); // the text is what the user came to write
}

bool TfrmKartaPozn::edit(QWidget* parent, NoteCardValues& values, bool readOnly)
{
    TfrmKartaPozn card(parent);
    card.setValues(values, readOnly);
    // readOnly is tested again after the dialog, so even an accepted card reports no change and
    // leaves `values` as it was.
    if (ui().exec(card) != QDialog::Accepted || readOnly)
        return false;
    values = card.values();
    return true;
}
