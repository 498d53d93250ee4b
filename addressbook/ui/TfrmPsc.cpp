/*
 * Shows the global free query as a list of postal codes in which the sort field drives both the
 * column order and the search by typing. A printable key pressed in the grid opens the hidden
 * search line, and each edit there looks for a row by prefix and refreshes the grid on a hit.
 * Enter, Escape or a vertical arrow closes the line and returns the focus to the grid.
 */
#include "addressbook/ui/TfrmPsc.h"

#include "addressbook/PostalCodes.h"
#include "addressbook/ui/PostalCodeWindows.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/ui/WindowKeys.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>

namespace {
// The widths 60 and 360 are repeated in the grid's minimum width in the constructor; change them
// together.
QList<DatasetColumn> pscColumns()
{
    DatasetColumn psc{QStringLiteral("PSC"), QStringLiteral("PSČ"), 60};
    DatasetColumn misto{QStringLiteral("Misto"), QStringLiteral("Místo"), 360};
    return {psc, misto};
}
} // namespace

TfrmPsc::TfrmPsc(int mode, QWidget* parent)
    : CodeListWindow(db().globalFree1, pscColumns(), QStringLiteral("grPsc"), QString(), parent)
{
    setObjectName(QStringLiteral("frmPsc"));
    setWindowTitle(QStringLiteral("Seznam PSČ"));
    setMode(mode);
    setManage(true);
    if (auto* help = findChild<QLabel*>(QStringLiteral("panNapoveda")))
        help->hide(); // the list has no help panel
    bindWindowKeys(this, QString());

    QHeaderView* header = grid()->horizontalHeader();
    header->setSectionsMovable(true);
    const QString sortField = db().globalFree1.sortField();
    // Puts the sort arrow on the column the query is already sorted by and moves it to the front.
    // With "Misto", logical column 1 goes from visual place 1 to 0, so Místo stands before PSČ;
    // with no matching field the order stays.
    for (int c = 0; c < pscColumns().size(); ++c) {
        if (pscColumns()[c].field.compare(sortField, Qt::CaseInsensitive) == 0) {
            header->setSortIndicator(c, Qt::AscendingOrder);
            header->moveSection(header->visualIndex(c), 0);
        }
    }
    // A column keeps its logical number when it moves, while moveSection() wants visual places,
    // hence the conversion on each click.
    connect(header, &QHeaderView::sectionClicked, this,
            [header](int logical) { header->moveSection(header->visualIndex(logical), 0); });

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtHledat"));
    m_search->hide();
    m_search->installEventFilter(this);
    // textEdited reports only the user's typing, not setText() or clear(). So endSearch() starts
    // no search, and eventFilter() must call search() itself for the first character.
    connect(m_search, &QLineEdit::textEdited, this, &TfrmPsc::search);
    layout()->addWidget(m_search);

    // Room for both columns beside the vertical scroll bar, and a taller list.
    grid()->setMinimumWidth(60 + 360 + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6);
    grid()->setMinimumHeight(380);
    adjustSize();
}

void TfrmPsc::addRecord()
{
    ::EditPostalCode(CardMode::New);
}

void TfrmPsc::editRecord()
{
    ::EditPostalCode(CardMode::Edit);
}

void TfrmPsc::deleteRecord()
{
    DeletePostalCode();
}

void TfrmPsc::search(const QString& text)
{
    Dataset& list = db().globalFree1;
    const QString field = list.sortField().isEmpty() ? QStringLiteral("PSC") : list.sortField();
    // After a hit reload() brings the grid to the query's new row; an empty text or a miss leaves
    // the grid alone.
    if (!text.isEmpty() && list.locate(field, text, LocateMode::Prefix))
        reload();
}

void TfrmPsc::endSearch()
{
    m_search->clear();
    m_search->hide();
    grid()->setFocus();
}

bool TfrmPsc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_search) {
            if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                key->key() == Qt::Key_Enter || key->key() == Qt::Key_Up ||
                key->key() == Qt::Key_Down) {
                // The key is used up here: Escape or Enter ends the search without reaching the
                // window, and an arrow does not yet move the row.
                endSearch();
                return true;
            }
        } else if (watched == grid() && !key->text().isEmpty() && key->text().at(0).isPrint() &&
                   !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The key went to the grid, so its character is carried over as the start of the
            // search text. Ctrl and Alt combinations never get here and stay with the base class.
            m_search->show();
            m_search->setFocus();
            m_search->setText(key->text());
            search(key->text());
            return true;
        }
    }
    return CodeListWindow::eventFilter(watched, event);
}
