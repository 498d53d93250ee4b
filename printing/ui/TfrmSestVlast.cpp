/*
 * Edits the properties of one print report, in one of three modes: registering a new file, copying
 * the current report or changing its properties. The constructor enables the fields the mode
 * allows and fills them from the registry's current entry. On OK, accept gathers the fields with
 * values, has them checked and lets the registry apply them; the registry's answer decides whether
 * the dialog closes. The dialog itself writes no file.
 */
#include "printing/ui/TfrmSestVlast.h"

#include "store/AppState.h"
#include "store/Ui.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Typed letters become capitals, as the file name is stored.
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // The text is changed in place and the line edit takes over the altered string, so "abc"
        // shows as "ABC". Acceptable is returned for every input, so no key is refused.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TfrmSestVlast::TfrmSestVlast(ReportRegistry& registry, ReportRegistry::EditKind kind,
                             QWidget* parent)
    : QDialog(parent), m_registry(registry), m_kind(kind)
{
    setWindowTitle(QStringLiteral("Vlastnosti tiskové sestavy"));
    auto* form = new QFormLayout;
    edtNazev = new QLineEdit;
    edtNazev->setMaxLength(50);
    edtPopis = new QLineEdit;
    edtPopis->setMaxLength(255);
    edtSoubor = new QLineEdit;
    edtSoubor->setMaxLength(200);
    // setValidator does not take ownership; the edit as parent deletes the validator.
    edtSoubor->setValidator(new UpperValidator(edtSoubor));
    btnVybrat = new QPushButton(QStringLiteral("..."));
    btnVybrat->setFixedWidth(32);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtSoubor, 1);
    fileRow->addWidget(new QLabel(registry.module().extension));
    fileRow->addWidget(btnVybrat);
    cbxTyp = new QComboBox;
    cbxTyp->addItems(registry.module().types);
    lblDruh = new QLabel(QStringLiteral("uživatelská"));
    form->addRow(QStringLiteral("Název sestavy:"), edtNazev);
    form->addRow(QStringLiteral("Popis:"), edtPopis);
    form->addRow(QStringLiteral("Soubor:"), fileRow);
    form->addRow(QStringLiteral("Typ sestavy:"), cbxTyp);
    form->addRow(QStringLiteral("Druh sestavy:"), lblDruh);
    auto* buttons = new QDialogButtonBox;
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSestVlast::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnVybrat, &QPushButton::clicked, this, &TfrmSestVlast::chooseFile);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    const bool registering = kind == ReportRegistry::EditKind::Register;
    // Register opens the file name, the chooser and the type. Copy opens only the file name, since
    // the type comes from the source report. Properties opens none of them and leaves just the
    // name and the description to edit.
    edtSoubor->setEnabled(registering || kind == ReportRegistry::EditKind::Copy);
    btnVybrat->setEnabled(registering);
    cbxTyp->setEnabled(registering);
    if (!registering && registry.currentEntry()) {
        setValues(*registry.currentEntry());
        if (kind == ReportRegistry::EditKind::Properties && registry.currentEntry()->original) {
            btnOK->setEnabled(false);
            lblDruh->setText(QStringLiteral("programová (nelze provádět změny)"));
        }
    }
    // This must follow setValues: the proposal replaces the file and the name, while the
    // description and the type stay those of the copied report.
    if (kind == ReportRegistry::EditKind::Copy) {
        const auto proposal = registry.proposeCopy();
        edtSoubor->setText(proposal.soubor);
        edtNazev->setText(proposal.nazev);
    }
}

ReportEntry TfrmSestVlast::values() const
{
    ReportEntry e;
    e.nazev = edtNazev->text().trimmed();
    e.popis = edtPopis->text().trimmed();
    e.soubor = edtSoubor->text().trimmed().toUpper();
    // Types count from 1 and the combo box from 0, so the first item is type 1. setValues does the
    // reverse.
    e.typSest = cbxTyp->currentIndex() + 1;
    return e;
}

void TfrmSestVlast::setValues(const ReportEntry& entry)
{
    edtNazev->setText(entry.nazev);
    edtPopis->setText(entry.popis);
    edtSoubor->setText(entry.soubor.trimmed().toUpper());
    // An entry with type 0 would give -1, which selects nothing; it shows the first type instead.
    cbxTyp->setCurrentIndex(std::max(0, entry.typSest - 1));
}

void TfrmSestVlast::accept()
{
    const ReportEntry e = values();
    const QString problem = ReportRegistry::checkProperties(e.soubor, e.nazev);
    if (!problem.isEmpty()) {
        ui().information(problem);
        return;
    }
    // The answer stays in outcome after closing. 0 closes as accepted and 1 keeps the entries for
    // another try; any other value closes with the same dialog result as Storno, so only outcome
    // tells the two apart.
    outcome = m_registry.applyProperties(m_kind, e);
    if (outcome == 1)
        return; // the dialog opens again
    if (outcome == 0)
        QDialog::accept();
    else
        QDialog::reject();
}

void TfrmSestVlast::chooseFile()
{
    const QString ext = m_registry.module().extension;
    const QString file =
        ui().openFileName(QStringLiteral("Vyberte formulářový soubor"), app().printFolder,
                          QStringLiteral("Formulářové soubory (*") + ext + QStringLiteral(" *") +
                              ext.toLower() + QStringLiteral(")"));
    // Folder and last extension are dropped, as the extension stands in the label beside the edit:
    // "Nabidka.v2.abc" gives "NABIDKA.V2".
    if (!file.isEmpty())
        edtSoubor->setText(QFileInfo(file).completeBaseName().toUpper());
}
