#pragma once

#include "app/Notes.h"

#include <QPalette>
#include <QWidget>

class QPushButton;
class QStandardItemModel;
class QTableView;
class QTextBrowser;
class QToolButton;

// The notes on the main window's desktop: the list "Seznam poznámek" on the left
// (done notes in green), the selected note's text on the right and the note
// buttons below.
class NotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit NotesPanel(QWidget* parent = nullptr);

    // Re-reads the notes and selects the one with `id` (LoadDesktopNotes).
    void reload(qint64 id);
    Notes& notes() { return m_notes; }

    // The desktop's commands (the buttons and the double-click).
    void addNote();
    void editNote();
    void deleteNote();
    void printNote();
    void switchFilter();
    void refresh();

    static QColor doneColor(); // RGB 0, 128, 0

private:
    // Shows the list, the selection, the note's text and the buttons as Notes holds them.
    void showNotes();
    void showCurrentNote();
    void selectionChanged();

    Notes m_notes;
    bool m_syncing = false;
    QPalette m_gridPalette;
    QStandardItemModel* m_model;
    QTableView* m_grid;
    QTextBrowser* m_view;
    QPushButton* m_pridat;
    QPushButton* m_opravit;
    QPushButton* m_vyjmout;
    QPushButton* m_tisk;
    QPushButton* m_filtr;
    QToolButton* m_refresh;
};
