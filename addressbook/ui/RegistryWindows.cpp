/*
 * Fetches a firm's data from the ARES registry and carries chosen parts of it into a form's edits.
 * The command finds the firm by IČO, or by a name search and the choice window, and then sets it
 * against the edits in the comparison window. Only OK there writes, and only the ticked fields.
 * Both dialogs work on copies of their input and leave the form alone. A key filter on the IČO
 * edit can start a lookup supplied by its caller when Enter is pressed.
 */
#include "addressbook/ui/RegistryWindows.h"

#include "store/DatasetModel.h"
#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

const char* const kRegistryButtonText = "Načíst z ARES";
const char* const kRegistryButtonHint =
    "Načtení údajů firmy z registru ARES podle IČO (bez IČO vyhledání podle názvu)";

namespace {

QLineEdit* shownText(const QString& text, const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // A text wider than the edit then shows its beginning, not its end.
    edit->setCursorPosition(0);
    return edit;
}

} // namespace

// ---- the comparison

TfrmAresPorovnani::TfrmAresPorovnani(const QList<RegistryField>& fields, QWidget* parent)
    : QDialog(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("frmAresPorovnani"));
    setWindowTitle(QStringLiteral("Údaje z registru ARES"));

    auto* intro = new QLabel(QStringLiteral("Zaškrtnuté údaje z registru se zapíší do karty "
                                            "místo údajů, které v ní jsou nyní. Kartu potom "
                                            "uložte tlačítkem OK."),
                             this);
    intro->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    QFont bold = font();
    bold.setBold(true);
    const auto heading = [this, &bold](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setFont(bold);
        return label;
    };
    grid->addWidget(heading(QStringLiteral("Přepsat")), 0, 0);
    grid->addWidget(heading(QStringLiteral("Na kartě")), 0, 1);
    grid->addWidget(heading(QStringLiteral("V registru ARES")), 0, 2);
    // Both columns wide enough for their longest text (a cut name shows whole).
    QFont strong = font();
    strong.setBold(true);
    // Each width starts at 200 and grows to the longest text plus 16, and the rows below cap it at
    // 440. A longest text of 300 gives 316; one of 500 gives 516 and is held to 440.
    int cardWidth = 200;
    int registryWidth = 200;
    for (const RegistryField& f : m_fields) {
        cardWidth = qMax(cardWidth, QFontMetrics(font()).horizontalAdvance(f.card) + 16);
        // Measured in bold, because a registry text that differs is shown in bold below.
        registryWidth =
            qMax(registryWidth, QFontMetrics(strong).horizontalAdvance(f.registry) + 16);
    }
    bool anyCut = false;
    // Row 0 holds the headings.
    int row = 1;
    for (const RegistryField& f : m_fields) {
        auto* box = new QCheckBox(f.label, this);
        box->setObjectName(QStringLiteral("chck") + f.column);
        box->setChecked(f.checked);
        // checkedValues() finds the box again by this column, so a column may occur only once in
        // the fields.
        m_boxes.insert(f.column, box);
        grid->addWidget(box, row, 0);
        QLineEdit* card = shownText(f.card, QStringLiteral("edtKarta") + f.column, this);
        card->setMinimumWidth(qMin(cardWidth, 440));
        grid->addWidget(card, row, 1);
        QLineEdit* registry = shownText(f.registry, QStringLiteral("edtAres") + f.column, this);
        registry->setMinimumWidth(qMin(registryWidth, 440));
        // Bold marks a registry text that differs from the card; an empty one stays plain even
        // where the card has a text.
        if (f.registry != f.card && !f.registry.isEmpty())
            registry->setFont(strong);
        grid->addWidget(registry, row, 2);
        if (f.cut) {
            // Remembered so that the explaining note is added once below the grid, however many
            // fields were cut.
            anyCut = true;
            registry->setToolTip(QStringLiteral("Celý text v registru: ") + f.full);
            registry->setStyleSheet(QStringLiteral("QLineEdit { background: #ffe9d5; }"));
            auto* mark = new QLabel(QStringLiteral("zkráceno"), this);
            mark->setObjectName(QStringLiteral("lblZkraceno") + f.column);
            mark->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
            mark->setToolTip(registry->toolTip());
            grid->addWidget(mark, row, 3);
        }
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    if (anyCut) {
        auto* cutNote = new QLabel(QStringLiteral("Text označený \"zkráceno\" je delší, než pole "
                                                  "karty pojme: zapíše se zkrácený, jak je "
                                                  "vidět (celý text ukáže bublinová nápověda)."),
                                   this);
        cutNote->setObjectName(QStringLiteral("lblZkraceno"));
        cutNote->setWordWrap(true);
        layout->addWidget(cutNote);
    }
    layout->addStretch(1);
    const OkStornoButtons buttons = makeOkStornoButtons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.storno, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(buttons.ok);
    bottom->addWidget(buttons.storno);
    layout->addLayout(bottom);
    installSmallDialogKeys(this);
    // The focus starts on OK, so the preset ticks can be confirmed without passing through the
    // fields.
    buttons.ok->setFocus();
    resize(qMax(760, sizeHint().width()), sizeHint().height());
}

// Returns the registry text as the window shows it, already shortened where it was cut, not the
// full one. A ticked field with an empty registry text is returned too, and writing it empties the
// edit.
QMap<QString, QString> TfrmAresPorovnani::checkedValues() const
{
    QMap<QString, QString> values;
    for (const RegistryField& f : m_fields)
        if (m_boxes.value(f.column)->isChecked())
            values.insert(f.column, f.registry);
    return values;
}

// ---- the choice of a firm

TfrmAresVyber::TfrmAresVyber(const QString& name, const RegistrySearch& search, QWidget* parent)
    : QDialog(parent), m_rows({{QStringLiteral("Nazev"), FieldType::String},
                               {QStringLiteral("ICO"), FieldType::String},
                               {QStringLiteral("Misto"), FieldType::String},
                               {QStringLiteral("Poradi"), FieldType::Integer}})
{
    setObjectName(QStringLiteral("frmAresVyber"));
    setWindowTitle(QStringLiteral("Výběr firmy z registru ARES"));
    for (int i = 0; i < search.firms.size(); ++i) {
        const int r = m_rows.appendRow();
        m_rows.setValue(r, QStringLiteral("Nazev"), search.firms[i].nazev);
        m_rows.setValue(r, QStringLiteral("ICO"), search.firms[i].ico);
        m_rows.setValue(r, QStringLiteral("Misto"), search.firms[i].misto);
        // The firm's index in search.firms travels with its row as the value chosen() returns; the
        // grid has no column for it.
        m_rows.setValue(r, QStringLiteral("Poradi"), i);
    }
    m_rows.setCurrentRow(0);

    QString text = QStringLiteral("Firmy, jejichž název odpovídá \"") + name +
                   QStringLiteral("\". Vyberte firmu a potvrďte tlačítkem OK.");
    // The registry can report more firms than it delivered: with a total of 250 and 100 firms in
    // the list, the added line names both numbers and advises a narrower name.
    if (search.total > search.firms.size())
        text += QStringLiteral("\nRegistr našel ") + QString::number(search.total) +
                QStringLiteral(" firem, zobrazeno je prvních ") +
                QString::number(search.firms.size()) +
                QStringLiteral(": pokud hledaná firma chybí, upřesněte název.");
    auto* intro = new QLabel(text, this);
    intro->setObjectName(QStringLiteral("lblNalezeno"));
    intro->setWordWrap(true);

    m_model =
        new DatasetModel(&m_rows,
                         {{"Nazev", QStringLiteral("Název"), 360, {}, {}, -1, false, false, false},
                          {"ICO", QStringLiteral("IČO"), 90, {}, {}, -1, false, false, false},
                          {"Misto", QStringLiteral("Místo"), 180, {}, {}, -1, false, false, false}},
                         this);
    m_grid = makeListGrid(this, "grFirmy", m_model);
    reloadListGrid(m_grid, m_model);
    // A double click ends the dialog as OK does; the caller then asks chosen().
    connect(m_grid, &QTableView::doubleClicked, this, &QDialog::accept);

    const OkStornoButtons buttons = makeOkStornoButtons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.storno, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(buttons.ok);
    bottom->addWidget(buttons.storno);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    installSmallDialogKeys(this);
    m_grid->setFocus();
    resize(700, 460);
}

// -1 covers an empty list as well as a missing current row, so the caller can stop before it
// indexes into the firms.
int TfrmAresVyber::chosen() const
{
    if (m_rows.rowCount() == 0 || m_rows.currentRow() < 0)
        return -1;
    return int(m_rows.integer(m_rows.currentRow(), QStringLiteral("Poradi")));
}

// ---- the command

bool FillFromRegistry(const RegistryOptions& options, const QMap<QString, QLineEdit*>& edits,
                      QWidget* parent)
{
    // The IČO goes first: the name is searched only when the trimmed IČO is empty. `edits` must
    // hold both columns, since their pointers are used directly.
    const QString ico = edits.value(QStringLiteral("ICO"))->text().trimmed();
    const QString name = edits.value(QStringLiteral("Nazev"))->text().trimmed();
    std::optional<RegistryFirm> firm;
    if (!ico.isEmpty()) {
        firm = LookupRegistryFirm(ico, options);
    } else if (!name.isEmpty()) {
        const std::optional<RegistrySearch> search = SearchRegistryFirms(name, options);
        if (!search)
            return false;
        TfrmAresVyber choice(name, *search, parent);
        // OK with no firm to take ends the command just like a cancel.
        if (ui().exec(choice) != QDialog::Accepted || choice.chosen() < 0)
            return false;
        firm = search->firms.at(choice.chosen());
    } else {
        ui().information(QStringLiteral("Vyplňte IČO firmy, nebo její název, podle kterého ji "
                                        "v registru ARES vyhledat."));
        return false;
    }
    if (!firm)
        return false;

    // The card side is read from the edits as they stand now, including input that has not been
    // saved.
    const QList<RegistryField> fields = CompareWithRegistry(
        *firm, [&edits](const QString& column) { return edits.value(column)->text(); });
    TfrmAresPorovnani comparison(fields, parent);
    if (ui().exec(comparison) != QDialog::Accepted)
        return false;
    const QMap<QString, QString> values = comparison.checkedValues();
    // setText() emits textChanged, so a form that listens to it receives these values like typed
    // ones.
    for (auto it = values.begin(); it != values.end(); ++it)
        edits.value(it.key())->setText(it.value());
    // OK with nothing ticked reports false, as nothing was written.
    return !values.isEmpty();
}

namespace {

// Event filter on the IČO edit that turns Enter into a question when the number is a new one. It
// is a child of the edit and is deleted with it. Returning false lets the key travel on to the
// edit and the window, returning true stops it here.
class IcoEnterQuestion : public QObject {
public:
    IcoEnterQuestion(QLineEdit* ico, std::function<QString()> stored, std::function<void()> lookup)
        : QObject(ico), m_ico(ico), m_stored(std::move(stored)), m_lookup(std::move(lookup))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_ico || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const QString typed = m_ico->text().trimmed();
        // Enter passes through for an empty IČO, the stored one and the one asked about last. With
        // 111 stored, 222 asks once and a second Enter on it passes; after a question about 333,
        // typing 222 asks again.
        if (typed.isEmpty() || typed == m_stored().trimmed() || typed == m_asked)
            return false;
        // Set before the question, so that a No is remembered as well.
        m_asked = typed;
        if (ui().confirm(QStringLiteral("Načíst údaje firmy s IČO ") + typed +
                         QStringLiteral(" z registru ARES?"))) {
            m_lookup();
            // The lookup may have put another IČO into the edit; taking over the present text
            // keeps the next Enter from asking about it.
            if (m_ico)
                m_asked = m_ico->text().trimmed();
        }
        // The key is consumed after either answer, so the same Enter does not also press the
        // window's OK.
        return true;
    }

private:
    QPointer<QLineEdit> m_ico;
    std::function<QString()> m_stored;
    QString m_asked;
    std::function<void()> m_lookup;
};

} // namespace

void askRegistryOnIcoEnter(QLineEdit* ico, std::function<QString()> stored,
                           std::function<void()> lookup)
{
    ico->installEventFilter(new IcoEnterQuestion(ico, std::move(stored), std::move(lookup)));
}
