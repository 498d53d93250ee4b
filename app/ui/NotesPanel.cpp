/*
 * Shows the desktop notes as a list beside the text of the current one, with buttons for the
 * commands on them. The notes and the current row belong to m_notes; the grid is only a copy,
 * rebuilt by showNotes after each command that may change them. In the other direction, a row
 * picked in the grid is passed to m_notes by selectionChanged. The m_syncing flag separates the
 * two, so that a rebuild is not mistaken for the user's choice.
 */
#include "app/ui/NotesPanel.h"

#include "app/ui/TfrmKartaPozn.h"
#include "printing/ui/PrintWindow.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Rtf.h"
#include "store/ui/CommandBoundary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

NotesPanel::NotesPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panPoznamky"));
    // window() is evaluated when a card opens, so the card's parent is the top-level window the
    // panel sits in by then.
    m_notes.setCardOpener([this](NoteCardValues& values, bool readOnly) {
        return TfrmKartaPozn::edit(window(), values, readOnly);
    });

    m_model = new QStandardItemModel(0, 1, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Seznam poznámek")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grPoznamky"));
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    // The untouched palette is kept as the base from which showCurrentNote starts each time.
    m_gridPalette = m_grid->palette();
    // Must follow setModel, which gives the view a new selection model; a connection to an earlier
    // one would be lost.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &NotesPanel::selectionChanged);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { editNote(); });

    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("memPoznamka"));
    m_view->setReadOnly(true);
    m_view->setOpenExternalLinks(true);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_view);
    // Extra width goes to the note's text, while the list keeps its size.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 680});
    splitter->setChildrenCollapsible(false);

    auto makeButton = [this](const QString& text, const char* name, void (NotesPanel::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_pridat = makeButton(QStringLiteral("Přidat poznámku"), "btnPridatPozn", &NotesPanel::addNote);
    m_opravit =
        makeButton(QStringLiteral("Opravit poznámku"), "btnOpravitPozn", &NotesPanel::editNote);
    m_vyjmout =
        makeButton(QStringLiteral("Vyjmout poznámku"), "btnVyjmoutPozn", &NotesPanel::deleteNote);
    m_tisk =
        makeButton(QStringLiteral("Vytisknout poznámku"), "btnTiskPozn", &NotesPanel::printNote);
    m_filtr = makeButton(QStringLiteral("Filtr"), "btnFiltr", &NotesPanel::switchFilter);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("btnRefresh"));
    m_refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_refresh->setToolTip(QStringLiteral("Refresh poznámek z databáze"));
    connect(m_refresh, &QToolButton::clicked, this, &NotesPanel::refresh);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_pridat, m_opravit, m_vyjmout, m_tisk, m_filtr})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_refresh);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    // Sets the buttons to match the list from the start: without notes, edit, delete and print are
    // disabled.
    showNotes();
}

QColor NotesPanel::doneColor()
{
    return QColor(0, 128, 0);
}

void NotesPanel::reload(qint64 id)
{
    // An engine error is reported here and goes no further; the panel then shows whatever m_notes
    // holds.
    try {
        m_notes.LoadDesktopNotes(id);
    } catch (const DbError& e) {
        reportEngineError(e);
    }
    showNotes();
}

void NotesPanel::addNote()
{
    runCommand([this] { m_notes.EditNote(CardMode::New); });
    showNotes();
}

void NotesPanel::editNote()
{
    // Without a current note there is nothing to open, so the command is not started.
    if (!m_notes.currentNote())
        return;
    runCommand([this] { m_notes.EditNote(CardMode::Edit); });
    showNotes();
}

void NotesPanel::deleteNote()
{
    runCommand([this] { m_notes.DeleteNote(); });
    showNotes();
}

void NotesPanel::printNote()
{
    runCommand([this] {
        // The print window opens only when the data was filled, signalled by 0. Printing is not
        // followed by showNotes, unlike the commands that may change the list.
        if (m_notes.FillNotePrintData() == 0)
            OpenPrintWindow(5);
    });
}

void NotesPanel::switchFilter()
{
    runCommand([this] { m_notes.SwitchFilter(); });
    showNotes();
}

void NotesPanel::refresh()
{
    runCommand([this] { m_notes.Refresh(); });
    showNotes();
}

void NotesPanel::showNotes()
{
    // Set before the rows are removed, because both the removal and setCurrentIndex can emit
    // currentRowChanged, and selectionChanged would then overwrite the current row in m_notes that
    // is read below.
    m_syncing = true;
    // Removing the rows leaves the header label in place, which clear() would drop.
    m_model->removeRows(0, m_model->rowCount());
    for (const NoteRow& note : m_notes.rows()) {
        auto* item = new QStandardItem(note.nazev);
        if (note.vyrizeno)
            item->setForeground(doneColor());
        m_model->appendRow(item);
    }
    // Rows were appended in the order of m_notes.rows(), so the same index fits both.
    const int current = m_notes.currentRow();
    if (current >= 0)
        m_grid->setCurrentIndex(m_model->index(current, 0));
    m_syncing = false;
    // Called directly because selectionChanged ignored the signals during the rebuild.
    showCurrentNote();

    // Add, filter and refresh stay enabled on an empty list, so the user can still get notes into
    // it.
    const bool hasRows = !m_notes.rows().isEmpty();
    m_opravit->setEnabled(hasRows);
    m_vyjmout->setEnabled(hasRows);
    m_tisk->setEnabled(hasRows);
}

void NotesPanel::selectionChanged()
{
    if (m_syncing)
        return;
    // With no current cell the row is -1.
    m_notes.setCurrentRow(m_grid->currentIndex().row());
    showCurrentNote();
}

void NotesPanel::showCurrentNote()
{
    const NoteRow* note = m_notes.currentNote();
    // A selected done note: white text on green.
    QPalette palette = m_gridPalette;
    // The selection colours cover an item's own foreground, so a done note would lose its green
    // when selected. Starting from the saved palette removes the green again once another note is
    // chosen.
    if (note && note->vyrizeno) {
        palette.setColor(QPalette::Highlight, doneColor());
        palette.setColor(QPalette::HighlightedText, Qt::white);
    }
    m_grid->setPalette(palette);

    // Program notes hold plain text, the others RTF, so the two must not be loaded the same way.
    if (!note)
        m_view->clear();
    else if (note->isProgramNote())
        m_view->setPlainText(note->detail);
    else
        LoadRtf(*m_view->document(), note->detail);
}
