#pragma once

#include "addressbook/Registry.h"
#include "store/Dataset.h"

#include <QDialog>
#include <QMap>
#include <functional>

class DatasetModel;
class QCheckBox;
class QLineEdit;
class QTableView;

// "Údaje z registru ARES": what the card holds beside what the registry says,
// field by field, with a check box each (ticked where the card is empty). A text
// cut to the field's length is marked "zkráceno" (the whole text in its hint).
class TfrmAresPorovnani : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAresPorovnani(const QList<RegistryField>& fields, QWidget* parent = nullptr);

    // The ticked fields: column -> the text to write.
    QMap<QString, QString> checkedValues() const;
    QCheckBox* box(const QString& column) const { return m_boxes.value(column); }

private:
    QList<RegistryField> m_fields;
    QMap<QString, QCheckBox*> m_boxes;
};

// "Výběr firmy z registru ARES": the firms a name search found (name, IČO,
// town); Enter or a double click takes the current one.
class TfrmAresVyber : public QDialog {
    Q_OBJECT
public:
    TfrmAresVyber(const QString& name, const RegistrySearch& search, QWidget* parent = nullptr);

    // The index into the search's firms of the current row; -1 for none.
    int chosen() const;
    QTableView* grid() const { return m_grid; }

private:
    Dataset m_rows;
    DatasetModel* m_model;
    QTableView* m_grid;
};

// "Načíst z ARES": with an IČO in `edits["ICO"]` the firm of that IČO, else a
// search by `edits["Nazev"]` and the choice of one firm; then the comparison,
// whose OK writes the ticked fields into the edits (nothing is saved). `edits`
// holds the address fields by column (Nazev, Ulice, Psc, Misto, Stat, ICO, DIC).
// True when something was written; every failure leaves the edits as they were.
bool FillFromRegistry(const RegistryOptions& options, const QMap<QString, QLineEdit*>& edits,
                      QWidget* parent);

// Enter in a filled IČO field whose text differs from `stored()` (the IČO the
// record has stored) asks once per typed IČO "Načíst údaje firmy s IČO …
// z registru ARES?" and runs `lookup` on Yes; otherwise Enter goes on to the
// window (OK).
void askRegistryOnIcoEnter(QLineEdit* ico, std::function<QString()> stored,
                           std::function<void()> lookup);

// The caption and hint of the button beside the IČO fields.
extern const char* const kRegistryButtonText; // "Načíst z ARES"
extern const char* const kRegistryButtonHint;
