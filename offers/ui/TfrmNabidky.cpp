/*
 * Shows the list of offers in a window and starts every operation on them, each from a toolbar
 * button, a menu item, a key or the grid itself. The grid reads the shared query of OfferList, so
 * its rows and the record the commands act on come from one dataset. The constructor builds the
 * parts once; prepare() readies them for an opening by setting today's date, the legend and the
 * rows. Commands run through runCommand with the common m_busy, and those that may alter the list
 * end in afterListChange(). done() writes the column layout, sort field and legend setting back to
 * the firm profile, from which the next opening takes them.
 */
#include "offers/ui/TfrmNabidky.h"

#include "offers/OfferList.h"
#include "offers/OfferVersions.h"
#include "offers/ui/OfferCardWindow.h"
#include "offers/ui/OfferListWindow.h"
#include "offers/ui/TfrmNabFiltr.h"
#include "offers/ui/TfrmSoucetCen.h"
#include "printing/ui/PrintWindow.h"
#include "printing/ui/TfrmExpXML.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DatasetModel.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/OleDate.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/ListGrid.h"
#include "store/ui/TfrmNapoveda.h"
#include "store/ui/ToolbarButton.h"
#include "store/ui/WindowKeys.h"
#include "store/ui/WindowPlacing.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Used by both the F1 binding and the help button, so the two open the same topic.
const char* const kOfferListHelpTopic = "pgSezNab.htm";

namespace {

// Room beside the text of a grid cell (the cell's margins and grid line).
constexpr int kDateColumnPadding = 10;

const QString kZisk = QStringLiteral("Zisk");
const QString kVerze = QStringLiteral("Verze");

// The offer list: the version column shows the number and, when earlier versions
// exist, how many ("2 (+1)"), in the colour of the state "korekce".
class OfferListGrid : public ListGrid {
public:
    using ListGrid::ListGrid;

protected:
    // Sends just the version column to paintCustomCell(); the field name matches in either letter
    // case.
    bool isCustomField(const QString& field) const override
    {
        return field.compare(kVerze, Qt::CaseInsensitive) == 0;
    }
    // Draws from the row's version number, not from a ready text. Version 1 gives a plain "1",
    // version 3 gives a bold "3 (+2)".
    void paintCustomCell(QPainter* painter, const QRect& rect, int row, const QString&,
                         const QColor& foreground) const override
    {
        const int version = offerVersionOf(*dataset(), row);
        QString text = QString::number(version);
        // The count of earlier versions is worked out from the number alone, without a query, so
        // it relies on versions being numbered from 1 without gaps.
        if (version > 1)
            text += QStringLiteral(" (+") + QString::number(version - 1) + u')';
        painter->setPen(foreground);
        // The font starts from the grid's own, not from the row style: bold in this cell means
        // that earlier versions exist, while in the other columns it marks an expired offer.
        QFont f = font();
        f.setBold(version > 1);
        painter->setFont(f);
        painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignCenter, text);
    }
};

} // namespace

// The order matters: the dataset is set before the layout is applied to its columns, and the
// toolbar exists before the grid's signals are connected, because updateButtons() writes to its
// buttons.
TfrmNabidky::TfrmNabidky(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNabidky"));
    setWindowTitle(QStringLiteral("Seznam nabídek"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    m_grid = new OfferListGrid(this);
    m_grid->setObjectName(QStringLiteral("grNabidky"));
    m_grid->setDataset(&OfferList::query());
    // Colours by state, bold while expired; the columns are found once per paint
    // of a cell by index, the date of today once per opening of the window.
    m_grid->setRowStyle([this](int row) {
        const Dataset& q = OfferList::query();
        const int state = q.fieldIndex(QStringLiteral("IDStav"));
        const int valid = q.fieldIndex(QStringLiteral("DatPlatnosti"));
        // Without either field there is nothing to judge the row by, so it keeps the default look.
        if (state < 0 || valid < 0)
            return ListGrid::RowStyle();
        // A null state is passed as -1 to keep it apart from 0, which is a real state: the legend
        // shows it as an offer in progress.
        const qint64 st = q.isNull(row, state) ? -1 : q.integer(row, state);
        const bool hasValidity = !q.isNull(row, valid);
        // The 0 for a missing validity date is a filler; hasValidity tells offerRowStyle() whether
        // the number counts. m_today is read through the window at each paint, so the value set
        // later by prepare() is the one used.
        const OfferRowStyle s =
            offerRowStyle(st, hasValidity, hasValidity ? q.number(row, valid) : 0, m_today);
        ListGrid::RowStyle style;
        style.text = s.text;
        style.highlight = s.highlight;
        style.bold = s.bold;
        style.strikeOut = s.strikeOut;
        return style;
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(buildToolbar());
    layout->addWidget(m_grid, 1);
    layout->addWidget(buildLegend());

    connect(m_grid, &ListGrid::currentRowMoved, this, [this] { updateButtons(); });
    // Enter or a double click in the grid arrives here with its cell, which is dropped: the card
    // opens on the current offer of the query.
    connect(m_grid, &ListGrid::activated, this, [this] { editOffer(); });
    connect(m_grid, &ListGrid::sortRequested, this, [this](int c) { sortColumn(c); });
    connect(m_grid, &ListGrid::marksChanged, this, [this] { updateButtons(); });

    // Makes an action with no visible item, just for its key. addAction() is what puts the
    // shortcut to work in the window; being a child of the window is not enough.
    auto bindKey = [this](const char* name, const QKeySequence& key, void (TfrmNabidky::*slot)()) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    bindKey("acPridat", QKeySequence(Qt::ALT | Qt::Key_P), &TfrmNabidky::addOffer);
    bindKey("acOpravit", QKeySequence(Qt::ALT | Qt::Key_O), &TfrmNabidky::editOffer);
    bindKey("acKopirovat", QKeySequence(Qt::ALT | Qt::Key_K), &TfrmNabidky::copyOffer);
    bindKey("acTisk", QKeySequence(Qt::ALT | Qt::Key_T), &TfrmNabidky::printOffer);
    // The key lives on this action alone. The menu item only mentions Alt+V in its text: with the
    // same shortcut on both, Qt would find it ambiguous and trigger neither. The object names
    // differ too, so each can be found by its own.
    bindKey("acNovaVerzeKey", QKeySequence(Qt::ALT | Qt::Key_V), &TfrmNabidky::newVersion);
    // F1, and Ctrl+Q blanks or shows the Zisk column.
    bindListWindowKeys(this, QString::fromLatin1(kOfferListHelpTopic),
                       [this] { applyPurchasePriceDisplay(); });

    applyLayout();
    resize(1000, 600);
}

QWidget* TfrmNabidky::buildToolbar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panTlacitka"));
    auto make = [this](const QString& text, const char* name, const QString& hint, int icon) {
        return makeToolbarButton(this, text, name, hint, icon);
    };
    m_add = make(QStringLiteral("Přidat"), "btnPridat", QStringLiteral("Nová nabídka (Alt+P)"),
                 QStyle::SP_FileIcon);
    m_edit =
        make(QStringLiteral("Opravit"), "btnOpravit",
             QStringLiteral("Opravit nabídku (Alt+O, Enter)"), QStyle::SP_FileDialogDetailedView);
    m_copy =
        make(QStringLiteral("Kopírovat"), "btnKopirovat",
             QStringLiteral("Nová nabídka podle vybrané (Alt+K)"), QStyle::SP_FileDialogNewFolder);
    m_delete = make(QStringLiteral("Vyjmout"), "btnVyjmout",
                    QStringLiteral("Vyjmout vybranou nebo označené nabídky"), QStyle::SP_TrashIcon);
    m_refresh = make(QStringLiteral("Obnovit"), "btnObnovit",
                     QStringLiteral("Obnovit seznam z databáze"), QStyle::SP_BrowserReload);
    m_filter = make(QStringLiteral("Filtr"), "btnFiltr", QStringLiteral("Filtr seznamu nabídek"),
                    QStyle::SP_FileDialogContentsView);
    m_print = make(QStringLiteral("Tisk"), "btnTisk", QStringLiteral("Tiskové sestavy (Alt+T)"),
                   QStyle::SP_DialogSaveButton);
    m_other = make(QStringLiteral("Ostatní"), "btnOstatni", QStringLiteral("Další operace"),
                   QStyle::SP_ComputerIcon);
    // The button has to be the menu's parent, since setMenu() does not take ownership.
    auto* menu = new QMenu(m_other);
    menu->setObjectName(QStringLiteral("mnuOstatni"));
    m_sum = menu->addAction(QStringLiteral("Součet"));
    m_sum->setObjectName(QStringLiteral("acSoucet"));
    connect(m_sum, &QAction::triggered, this, &TfrmNabidky::sumList);
    m_exportXml = menu->addAction(QStringLiteral("Export do XML"));
    m_exportXml->setObjectName(QStringLiteral("acExportXML"));
    connect(m_exportXml, &QAction::triggered, this, &TfrmNabidky::exportXml);
    m_newVersion = menu->addAction(QStringLiteral("Nová verze (Alt+V)"));
    m_newVersion->setObjectName(QStringLiteral("acNovaVerze"));
    connect(m_newVersion, &QAction::triggered, this, &TfrmNabidky::newVersion);
    m_other->setMenu(menu);
    // A click opens the menu at once, which is why m_other has no clicked connection below.
    m_other->setPopupMode(QToolButton::InstantPopup);
    m_help = make(QStringLiteral("Nápověda"), "btnNapoveda", QStringLiteral("Nápověda (F1)"),
                  QStyle::SP_DialogHelpButton);
    m_close = make(QStringLiteral("Zavřít"), "btnStorno", QStringLiteral("Zavřít (Esc)"),
                   QStyle::SP_DialogCloseButton);

    connect(m_add, &QToolButton::clicked, this, &TfrmNabidky::addOffer);
    connect(m_edit, &QToolButton::clicked, this, &TfrmNabidky::editOffer);
    connect(m_copy, &QToolButton::clicked, this, &TfrmNabidky::copyOffer);
    connect(m_delete, &QToolButton::clicked, this, &TfrmNabidky::deleteOffer);
    connect(m_refresh, &QToolButton::clicked, this, &TfrmNabidky::refreshList);
    connect(m_filter, &QToolButton::clicked, this, &TfrmNabidky::filterList);
    connect(m_print, &QToolButton::clicked, this, &TfrmNabidky::printOffer);
    connect(m_help, &QToolButton::clicked, this, &TfrmNabidky::showHelp);
    // Closing goes through reject() and so through done(), where the layout and the legend setting
    // are stored. Hiding the window directly would lose them.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QToolButton* b : {m_add, m_edit, m_copy, m_delete, m_refresh, m_filter, m_print, m_other})
        layout->addWidget(b);
    // The stretch keeps help and close at the right edge, apart from the commands on offers.
    layout->addStretch(1);
    layout->addWidget(m_help);
    layout->addWidget(m_close);
    return bar;
}

QWidget* TfrmNabidky::buildLegend()
{
    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_legendCheck = new QCheckBox(QStringLiteral("Legenda"), bottom);
    m_legendCheck->setObjectName(QStringLiteral("chckLegenda"));
    // Without keyboard focus the box can be ticked while the grid keeps its current cell and keys.
    m_legendCheck->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_legendCheck, 0, Qt::AlignTop);

    m_legend = new QFrame(bottom);
    m_legend->setObjectName(QStringLiteral("panLegenda"));
    m_legend->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(m_legend);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(1);
    // The two columns of lines share the width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // An invalid colour means that the palette stays as it is, so the text has the normal window
    // colour.
    auto label = [this](const QString& text, const QColor& colour, bool strike, bool bold) {
        auto* l = new QLabel(text, m_legend);
        if (colour.isValid()) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, colour);
            l->setPalette(p);
        }
        QFont f = l->font();
        f.setStrikeOut(strike);
        f.setBold(bold);
        l->setFont(f);
        return l;
    };
    // Joins a styled sample with a plain explanation on one line, as one label here carries a
    // single font and colour.
    auto pair = [&](const QString& first, const QColor& colour, bool strike, bool bold,
                    const QString& rest) {
        auto* w = new QWidget(m_legend);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(label(first, colour, strike, bold));
        h->addWidget(label(rest, QColor(), false, false));
        h->addStretch(1);
        return w;
    };
    // The colours come from the same function that styles the grid rows, so a change there shows
    // in the legend as well. No validity date is given, which keeps expiry out of the samples.
    const OfferRowStyle s0 = offerRowStyle(0, false, 0, 0);
    const OfferRowStyle s2 = offerRowStyle(2, false, 0, 0);
    const OfferRowStyle s3 = offerRowStyle(3, false, 0, 0);
    const OfferRowStyle s5 = offerRowStyle(5, false, 0, 0);
    grid->addWidget(label(QStringLiteral("Legenda:"), QColor(), false, true), 0, 0);
    grid->addWidget(label(QStringLiteral("modrá - rozpracovaná nabídka (zatím neodeslaná)"),
                          s0.text, false, false),
                    1, 0);
    grid->addWidget(label(QStringLiteral("černá - vytištěná/odeslaná nabídka (čekáme na "
                                         "vyjádření odběratele)"),
                          Qt::black, false, false),
                    2, 0);
    grid->addWidget(label(QStringLiteral("fialová - korekce (probíhá dodatečná úprava nabídky)"),
                          s2.text, false, false),
                    3, 0);
    grid->addWidget(label(QStringLiteral("zelená - uzavřená nabídka (odběratel nabídku "
                                         "akceptoval)"),
                          s3.text, false, false),
                    1, 1);
    grid->addWidget(label(QStringLiteral("červená - zamítnutá nabídka nebo nabídka bez reakce"),
                          s5.text, false, false),
                    2, 1);
    // The strike-out is set here by hand; only the colour is taken from state 5.
    grid->addWidget(pair(QStringLiteral("červená přeškrtnutá"), s5.text, true, false,
                         QStringLiteral("- stornovaná nabídka")),
                    3, 1);
    grid->addWidget(pair(QStringLiteral("tučné písmo"), QColor(), false, true,
                         QStringLiteral("- prošlá (datum platnosti je nižší než dnešní)")),
                    4, 0, 1, 2);
    row->addWidget(m_legend, 1);

    // Connected before the box is ticked: a new check box is unticked, so setChecked(true) emits
    // toggled and shows the frame.
    connect(m_legendCheck, &QCheckBox::toggled, m_legend, &QWidget::setVisible);
    m_legendCheck->setChecked(true);
    return bottom;
}

// Has to run before each opening, not just the first: the date, the profile values and the rows
// may have changed since the window was last shown.
void TfrmNabidky::prepare(ListWindowMode mode)
{
    m_mode = mode;
    // Taken once, so that all rows are judged by the same day; the value holds until the next
    // call.
    m_today = toOleDate(QDate::currentDate());
    m_legendCheck->setChecked(firmProfile().legendShown);
    // Set directly as well, because setChecked() emits nothing when the box already has that
    // value.
    m_legend->setVisible(firmProfile().legendShown);
    applyPurchasePriceDisplay();
    m_grid->reload();
    m_grid->setFocus(Qt::OtherFocusReason);
    updateButtons();
}

bool TfrmNabidky::legendShown() const
{
    return m_legendCheck->isChecked();
}

// Adding, refreshing and filtering stay enabled on an empty list, otherwise a filter that matches
// nothing could not be lifted. A disabled m_other takes its whole menu with it, but not the Alt+V
// action, so newVersion() checks for rows itself.
void TfrmNabidky::updateButtons()
{
    const bool rows = offerList().hasRows();
    for (QToolButton* b : {m_edit, m_delete, m_copy, m_print, m_other})
        b->setEnabled(rows);
    const bool filtered = offerList().isFiltered();
    m_filter->setText(filtered ? QStringLiteral("Filtr !") : QStringLiteral("Filtr"));
    QFont f = m_filter->font();
    f.setBold(filtered);
    m_filter->setFont(f);
}

// The stored layout goes first and the date columns are widened after it; the other way round the
// stored widths would undo the minimum.
void TfrmNabidky::applyLayout()
{
    m_grid->applyLayout(firmProfile().offerList, firmProfile().offerSortField);
    // Expired offers are drawn in bold: a date column narrower than a bold date
    // would cut its first digits off.
    QFont bold = m_grid->font();
    bold.setBold(true);
    // If the bold sample measures 80 pixels, the minimum is 80 + 10 = 90: a stored width of 70
    // grows to 90, one of 120 stays.
    const int dateWidth =
        QFontMetrics(bold).horizontalAdvance(QStringLiteral("00.00.0000")) + kDateColumnPadding;
    for (const char* field : {"DatVystaveni", "DatPlatnosti"}) {
        const int column = m_grid->datasetModel()->columnOfField(QLatin1String(field));
        // A negative index means that the field has no column, so there is nothing to widen.
        if (column >= 0 && m_grid->columnWidth(column) < dateWidth)
            m_grid->setColumnWidth(column, dateWidth);
    }
    applyPurchasePriceDisplay();
}

// The counterpart of applyLayout(). The widths and order come from the grid, the sort field from
// the profile, where sortColumn() keeps it up to date.
void TfrmNabidky::storeLayout()
{
    firmProfile().offerList.build(m_grid->savedLayout(), firmProfile().offerSortField);
}

// The grid is told what to blank and the flag says what is shown, hence the negation. The flag
// belongs to the application, not to this window, so prepare() applies it again at each opening.
void TfrmNabidky::applyPurchasePriceDisplay()
{
    m_grid->setBlankedField(kZisk, !app().purchasePricesShown);
}

// Reloads before updating the buttons so that both reflect the changed list, then takes the focus
// back from the button or dialog that had it.
void TfrmNabidky::afterListChange()
{
    m_grid->reload();
    updateButtons();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TfrmNabidky::sortColumn(int column)
{
    runCommand(m_busy, [this, column] {
        const QString field = m_grid->sortByColumn(column);
        // An empty name means that the grid did not sort by this column; the stored sort field
        // then stays as it was.
        if (field.isEmpty())
            return;
        // Stored in capitals: DatPlatnosti is kept as DATPLATNOSTI.
        firmProfile().offerSortField = field.toUpper();
        m_grid->setFocus(Qt::MouseFocusReason);
    });
}

// The result of the card is not looked at, so the grid is reloaded after Storno as well as after
// OK.
void TfrmNabidky::runCard(CardMode mode)
{
    // The card re-reads the list and stands on the saved offer itself.
    EditOfferCard(mode);
    afterListChange();
}

void TfrmNabidky::addOffer()
{
    runCommand(m_busy, m_add, [this] { runCard(CardMode::New); });
}

void TfrmNabidky::editOffer()
{
    runCommand(m_busy, m_edit, [this] { runCard(CardMode::Edit); });
}

void TfrmNabidky::copyOffer()
{
    runCommand(m_busy, m_copy, [this] { runCard(CardMode::Copy); });
}

// Which offers go, and whether any do, is decided in deleteOffers(). Nothing comes back from it,
// so the list is reloaded in either case.
void TfrmNabidky::deleteOffer()
{
    runCommand(m_busy, m_delete, [this] {
        offerList().deleteOffers();
        afterListChange();
    });
}

void TfrmNabidky::refreshList()
{
    runCommand(m_busy, m_refresh, [this] {
        offerList().refresh(); // a row gone elsewhere leaves the list on its first row
        afterListChange();
    });
}

void TfrmNabidky::filterList()
{
    runCommand(m_busy, m_filter, [this] {
        if (!m_filterDialog)
            return;
        m_filterDialog->restart();
        // The settings are read only after OK; leaving the dialog any other way keeps the present
        // filter and rows.
        if (ui().exec(*m_filterDialog) != QDialog::Accepted)
            return;
        offerList().applyFilter(m_filterDialog->settings());
        afterListChange();
    });
}

void TfrmNabidky::printOffer()
{
    runCommand(m_busy, m_print, [this] {
        OpenPrintWindow(1);
        afterListChange();
    });
}

// Only reads the list, so the grid is not reloaded and just gets the focus back. The sums are
// taken before the window opens and do not change while it is shown.
void TfrmNabidky::sumList()
{
    runCommand(m_busy, m_other, [this] {
        const OfferSums sums = offerList().sum();
        TfrmSoucetCen window(sums, this);
        ui().exec(window);
        m_grid->setFocus(Qt::OtherFocusReason);
    });
}

// The row check comes first because the key works even when the menu is disabled. The eof test
// inside then guards the reading of the current record.
void TfrmNabidky::newVersion()
{
    if (!offerList().hasRows())
        return;
    runCommand(m_busy, m_other, [this] {
        Dataset& q = OfferList::query();
        if (q.eof())
            return;
        // The version the user sees: another workstation that made one since wins.
        const NewVersionOutcome made = MakeNewOfferVersion(
            q.integer(Col::ID), offerVersionOf(q, q.currentRow()), VersionLock::Take);
        if (made.result == NewVersionResult::Made) {
            runCard(CardMode::Edit); // the card re-reads the list at the offer
            return;
        }
        // Reached for every result other than Made. The query is run again so that the row shows
        // what the database now holds, for example a version 3 made elsewhere while this list
        // still showed 2. The successful path returns earlier because the card does its own
        // re-reading.
        RequeryAndRelocate(q);
        afterListChange();
    });
}

void TfrmNabidky::exportXml()
{
    runCommand(m_busy, m_other, [this] {
        OpenXmlExport(XmlExportModule::Offers);
        m_grid->setFocus(Qt::OtherFocusReason);
    });
}

void TfrmNabidky::showHelp()
{
    TfrmNapoveda::showTopic(QString::fromLatin1(kOfferListHelpTopic), this);
}

// The placement is applied at the first showing only; later ones leave the window where the user
// put it. It comes before the base call so that the window appears in its place.
void TfrmNabidky::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        applyWindowPlacement(this, m_placement);
    }
    QDialog::showEvent(event);
}

// The common end of every way of closing. The placement and the columns are stored before
// QDialog::done() hides the window, while they are still those the user sees.
void TfrmNabidky::done(int result)
{
    m_grid->closeFind();
    storeWindowPlacement(this, m_placement);
    storeLayout();
    firmProfile().legendShown = legendShown();
    QDialog::done(result);
}

// Key_Return is the main key and Key_Enter the one on the numeric pad; both are swallowed here.
// Everything else goes to QDialog, where Esc closes the window through done().
void TfrmNabidky::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the grid (edit); a dialog would press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        editOffer();
        return;
    }
    QDialog::keyPressEvent(event);
}
