/*
 * Detects unsaved edits by comparing text snapshots of a window's fields. take() stores the state,
 * changed() reads it anew and compares, and confirmLeaveCard() asks the user when they differ. A
 * field filled by code after take() counts as a change as well.
 */
#include "store/ui/LeaveQuestion.h"

#include "store/FirmProfile.h"
#include "store/Ui.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// One "name=value" entry per field in the order findChildren() gives, so fields added or removed
// meanwhile count as a change too.
QStringList fieldState(const QWidget* window)
{
    QStringList state;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue; // a dialog opened from the card
        const QString name = w->objectName() + QLatin1Char('=');
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            state << name + e->text();
        } else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
            state << name + s->text();
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            state << name + c->currentText();
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->isCheckable())
                state << name + (b->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
        } else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
            state << name + p->toPlainText();
        } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
            state << name + t->toHtml();
        } else if (const auto* v = qobject_cast<const QAbstractItemView*>(w)) {
            const QAbstractItemModel* m = v->model();
            // The list view of a combo box holds its choices; the chosen one is recorded above.
            if (!m || qobject_cast<const QComboBox*>(w->parentWidget()))
                continue;
            // The rows in any order: sorting a table changes nothing.
            QStringList rows;
            for (int r = 0; r < m->rowCount(); ++r) {
                QString cells;
                for (int c = 0; c < m->columnCount(); ++c)
                    cells += m->index(r, c).data().toString() + QLatin1Char('\t');
                rows << cells;
            }
            // Equal rows stay in the list, so removing one of two duplicates still shows as a
            // change.
            rows.sort();
            state << name + rows.join(QLatin1Char('\n'));
        }
    }
    return state;
}

} // namespace

void FieldSnapshot::take(const QWidget* window)
{
    m_state = fieldState(window);
    m_taken = true;
}

// Before take() there is nothing to compare with, and the answer is false.
bool FieldSnapshot::changed(const QWidget* window) const
{
    return m_taken && fieldState(window) != m_state;
}

bool confirmLeaveCard(const FieldSnapshot& loaded, const QWidget* window)
{
    // The profile is asked first, which spares reading the fields when no question would follow.
    if (!firmProfile().askOnLeave || !loaded.changed(window))
        return true;
    return ui().confirm(QStringLiteral("Opustit kartu bez uložení změn ?"));
}
