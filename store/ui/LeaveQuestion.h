#pragma once

#include <QStringList>

class QWidget;

// Whether a card's fields were changed since it opened, so that Esc and Storno
// ask before dropping the changes, as every card does.
class FieldSnapshot {
public:
    // Takes what the fields of `window` hold now: texts, choices, check boxes,
    // numbers, notes and the cells of its tables.
    void take(const QWidget* window);
    bool taken() const { return m_taken; }
    // Whether the fields of `window` hold something else than when taken.
    bool changed(const QWidget* window) const;

private:
    QStringList m_state;
    bool m_taken = false;
};

// Leaving a card without OK: asks "Opustit kartu bez uložení změn ?" when its
// fields changed and the user's profile asks before leaving unsaved work. False
// keeps the card open.
bool confirmLeaveCard(const FieldSnapshot& loaded, const QWidget* window);
