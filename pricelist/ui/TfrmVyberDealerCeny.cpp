/*
 * Lets the user decide what one price column prints: a price level known by its abbreviation, the
 * basic sale price, or nothing. ChoosePriceColumn runs the dialog and folds the answer into one
 * int plus the abbreviation. The constructor receives only text, so a preselected level has a code
 * but no ID until okClicked looks it up; a level picked through chooseLevel arrives with both, by
 * way of setLevel. The level ID and code count only while source() returns Level.
 */
#include "pricelist/ui/TfrmVyberDealerCeny.h"

#include "pricelist/ui/PriceLevelDialogs.h"
#include "printing/PriceListPrintData.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/WindowKeys.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmVyberDealerCeny::TfrmVyberDealerCeny(const QString& caption, const QString& current,
                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVyberDealerCeny"));
    setWindowTitle(QStringLiteral("Výběr ceny"));
    // F1, Ctrl+Q, and minimising takes the whole program along.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    minimiseProgramWith(this);
    bindWindowKeys(this, QStringLiteral("pgTiskCeniku.htm"));

    auto* box = new QGroupBox(caption, this);
    box->setObjectName(QStringLiteral("grSloupec"));
    m_level = new QRadioButton(QStringLiteral("cen. hladinu se zkratkou"), box);
    m_level->setObjectName(QStringLiteral("rbCenHladina"));
    m_code = new QLineEdit(box);
    m_code->setObjectName(QStringLiteral("edtZkratka"));
    // Read-only, so the text changes only together with m_levelCode: here from `current`, later
    // through setLevel.
    m_code->setReadOnly(true);
    m_code->setMaximumWidth(110);
    m_choose = new QToolButton(box);
    m_choose->setObjectName(QStringLiteral("btnVyberHladinu"));
    m_choose->setText(QStringLiteral("..."));
    m_choose->setToolTip(QStringLiteral("Výběr cenové hladiny"));
    m_base = new QRadioButton(QStringLiteral("základní prodejní cenu"), box);
    m_base->setObjectName(QStringLiteral("rbZakladniCena"));
    m_none = new QRadioButton(QStringLiteral("netisknout"), box);
    m_none->setObjectName(QStringLiteral("rbNetisknout"));
    auto* help =
        new QLabel(QStringLiteral("Cena cenové hladiny se u každé položky počítá podle hladiny se "
                                  "zadanou zkratkou v její <a href=\"#\">cenové skupině</a>."),
                   box);
    help->setObjectName(QStringLiteral("lblNapoveda"));
    help->setWordWrap(true);
    help->setTextFormat(Qt::RichText);
    // The link target is a bare "#"; a click only emits linkActivated, which opens the price
    // groups. Their result is not used, so the choice made in this dialog stays as it was.
    connect(help, &QLabel::linkActivated, this,
            [] { runCommand([] { ChoosePriceGroup(0, 0, true); }); });

    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Tisknout"), box), 0, 0, 1, 3);
    grid->addWidget(m_level, 1, 0);
    grid->addWidget(m_code, 1, 1);
    grid->addWidget(m_choose, 1, 2);
    grid->addWidget(m_base, 2, 0, 1, 3);
    grid->addWidget(m_none, 3, 0, 1, 3);
    grid->addWidget(help, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    const OkStornoButtons buttons = makeOkStornoButtons(this);
    connect(buttons.ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(buttons.storno, &QPushButton::clicked, this, &QDialog::reject);
    auto* side = new QVBoxLayout;
    side->addWidget(buttons.ok);
    side->addWidget(buttons.storno);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(side);

    for (QRadioButton* rb : {m_level, m_base, m_none})
        connect(rb, &QRadioButton::toggled, this, [this] { updateControls(); });
    connect(m_choose, &QToolButton::clicked, this,
            [this] { runCommand([this] { chooseLevel(); }); });

    // Example: `current` "A" checks the level button, shows "A" and leaves m_levelId at 0 for
    // okClicked to resolve. An empty or unset source also starts on the level button but with no
    // code, so OK is refused until a level is picked or another button is checked.
    if (current == QString::fromUtf8(kColumnBasePrice)) {
        m_base->setChecked(true);
    } else if (current.isEmpty() || current == QString::fromUtf8(kColumnUnset)) {
        m_level->setChecked(true);
    } else {
        m_level->setChecked(true);
        m_levelCode = current;
        m_code->setText(current);
    }
    updateControls();
}

// The constructor checks one button and the radio buttons exclude each other, so Level can be the
// fallback without a test of its own.
TfrmVyberDealerCeny::Source TfrmVyberDealerCeny::source() const
{
    if (m_base->isChecked())
        return Source::BasePrice;
    if (m_none->isChecked())
        return Source::None;
    return Source::Level;
}

// Sets ID, code and shown text together; with a positive ID okClicked skips its lookup by code.
void TfrmVyberDealerCeny::setLevel(qint64 id, const QString& code)
{
    m_levelId = id;
    m_levelCode = code;
    m_code->setText(code);
}

void TfrmVyberDealerCeny::updateControls()
{
    m_choose->setEnabled(m_level->isChecked());
}

void TfrmVyberDealerCeny::chooseLevel()
{
    // The chosen level is the row on which the list dialog leaves adqCenHlad, so it must be read
    // before the close below. A cancel or an empty list keeps the previous level.
    if (ChoosePriceLevel(1, m_levelCode, false, false) == QDialog::Accepted &&
        !db().adqCenHlad.eof())
        setLevel(db().adqCenHlad.integer(Col::ID), db().adqCenHlad.text(Col::Zkratka));
    db().adqCenHlad.close();
}

void TfrmVyberDealerCeny::okClicked()
{
    // Example: "A" was preselected, so the ID is 0 and the code "A". If the query finds ID 7, the
    // dialog accepts with 7; if the level is gone, the ID stays 0 and the next check keeps the
    // dialog open.
    if (source() == Source::Level && m_levelId <= 0 && !m_levelCode.isEmpty()) {
        // The level the column had: still there?
        const QVariant id =
            db().agenda.scalar(QStringLiteral("SELECT ID FROM CenHlad WHERE Zkratka = :Zkratka"),
                               {{Col::Zkratka, m_levelCode}});
        if (id.isValid() && !id.isNull())
            m_levelId = id.toLongLong();
    }
    if (source() == Source::Level && m_levelId <= 0) {
        ui().information(QStringLiteral("Vyberte cenovou hladinu."));
        return;
    }
    accept();
}

// `code` is written only when a level was chosen; with -2, -1 and 0 the caller's string keeps its
// old value.
int ChoosePriceColumn(const QString& caption, const QString& current, QString& code)
{
    TfrmVyberDealerCeny dialog(caption, current, QApplication::activeWindow());
    if (ui().exec(dialog) != QDialog::Accepted)
        return -2;
    switch (dialog.source()) {
    case TfrmVyberDealerCeny::Source::None:
        return -1;
    case TfrmVyberDealerCeny::Source::BasePrice:
        return 0;
    case TfrmVyberDealerCeny::Source::Level:
        break;
    }
    code = dialog.levelCode();
    return int(dialog.levelId());
}
