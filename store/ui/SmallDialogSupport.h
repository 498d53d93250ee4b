#pragma once

#include <QList>
#include <QString>

class DatasetModel;
class QDialog;
class QPushButton;
class QTableView;
class QWidget;
struct DatasetColumn;
class Dataset;

// What the identifier and filter dialogs of the price list share.

// Ctrl+Q switches the program-wide display of purchase prices, and minimising
// the dialog minimises the whole application.
void installSmallDialogKeys(QDialog* dialog);

// A button of the dialogs' side column.
QPushButton* makeDialogButton(QWidget* parent, const QString& text, const char* objectName,
                              const QString& hint = QString());

// The OK (the default button) and Storno buttons of a dialog with their icons,
// at least 96 pixels wide; the caller connects them.
struct OkStornoButtons {
    QPushButton* ok;
    QPushButton* storno;
};
OkStornoButtons makeOkStornoButtons(QWidget* parent);

// A read-only list grid over a dataset: whole rows selected, one at a time. The
// dataset's current row follows the grid's selection.
QTableView* makeListGrid(QWidget* parent, const char* objectName, DatasetModel* model);
// After the dataset was re-read or changed: resets the model and selects the
// dataset's current row.
void reloadListGrid(QTableView* grid, DatasetModel* model);
