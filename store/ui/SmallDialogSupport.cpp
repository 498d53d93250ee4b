/*
 * Builds the parts that small list dialogs have in common: window keys, push buttons and a table
 * view tied to a DatasetModel. Row changes in the grid are written to the dataset as its current
 * row; reloadListGrid goes the other way, putting the grid back on the dataset's row after the
 * data changed. The widgets belong to the parent passed in.
 */
#include "store/ui/SmallDialogSupport.h"

#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/ui/PurchasePriceAction.h"
#include "store/ui/WindowKeys.h"

#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

void installSmallDialogKeys(QDialog* dialog)
{
    new PurchasePriceAction(dialog);
    // Changing a window flag hides a visible window, so this belongs before the dialog is shown.
    dialog->setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    minimiseProgramWith(dialog);
}

QPushButton* makeDialogButton(QWidget* parent, const QString& text, const char* objectName,
                              const QString& hint)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(hint);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take Enter away from OK.
    button->setAutoDefault(false);
    button->setMinimumWidth(100);
    return button;
}

OkStornoButtons makeOkStornoButtons(QWidget* parent)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setIcon(parent->style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* storno = new QPushButton(QStringLiteral("Storno"), parent);
    storno->setObjectName(QStringLiteral("btnStorno"));
    storno->setAutoDefault(false);
    storno->setIcon(parent->style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* b : {ok, storno})
        b->setMinimumWidth(96);
    return {ok, storno};
}

QTableView* makeListGrid(QWidget* parent, const char* objectName, DatasetModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(objectName));
    // Must come before the connection below: setModel() creates the selection model, and setting
    // another model later would leave that connection behind.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next widget instead of walking its cells.
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setAlternatingRowColors(true);
    for (int c = 0; c < model->columns().size(); ++c)
        grid->setColumnWidth(c, model->column(c).width);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [model](const QModelIndex& current) {
                         // The index is invalid when the grid has no current row; the dataset then
                         // keeps its own.
                         if (model->dataset() && current.isValid())
                             model->dataset()->setCurrentRow(current.row());
                     });
    return grid;
}

void reloadListGrid(QTableView* grid, DatasetModel* model)
{
    Dataset* dataset = model->dataset();
    // Read before the reset, which drops the grid's current row. If 4 rows remain, 3 is the last
    // row that can be selected again; a remembered 4 leaves the grid without a selection.
    const int row = dataset ? dataset->currentRow() : -1;
    model->reset();
    if (dataset && row >= 0 && row < dataset->rowCount()) {
        const QModelIndex index = model->index(row, 0);
        grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        grid->scrollTo(index);
    }
}
