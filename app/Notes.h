#pragma once

#include "store/CardMode.h"

#include <QList>
#include <QString>
#include <functional>

// One row of the desktop list (mtPoznSeznam).
struct NoteRow {
    qint64 id = -1;
    QString nazev;
    QString detail;         // user notes: rich text (RTF); program notes: plain text
    bool zobrazOst = false; // shown to other users
    qint64 vytvorId = 0;    // author (UserNumber)
    bool viditelna = false; // shown in all firms
    QString rpoSoubor;      // the program note's file, relative to the data folder
    bool vyrizeno = false;  // done

    bool isProgramNote() const { return !rpoSoubor.isEmpty(); }
};

// What the note card edits.
struct NoteCardValues {
    QString nazev;
    QString detail; // RTF
    bool zobrazOst = false;
    bool viditelna = false;
    bool vyrizeno = false;
};

// The desktop notes of the main window: program notes listed in "index.rpo" of the
// data folder, and the users' own notes of the global table Poznamky that the
// logged-in user may see in the open firm. Done notes are listed only while
// app().showFinishedNotes is set ("Filtr").
class Notes {
public:
    // Opens the note card (TfrmKartaPozn) on `values`; true when it closed with
    // OK, and then `values` holds what the user entered. With readOnly the card
    // cannot be confirmed.
    using CardOpener = std::function<bool(NoteCardValues& values, bool readOnly)>;

    void setCardOpener(CardOpener opener) { m_openCard = std::move(opener); }

    // Rebuilds the list and selects the note with `id` (the last row when no row
    // has it). Engine errors reach the caller.
    int LoadDesktopNotes(qint64 id);
    // The card for a new note or the selected one, with its lock, and the save.
    int EditNote(CardMode mode);
    // "Vyjmout poznámku": deletes the selected note after the question.
    int DeleteNote();
    // "Filtr": asks, then shows or hides the done notes.
    int SwitchFilter();
    // The refresh button: re-reads the list and stays on the selected note.
    int Refresh();
    // Fills the note print table (mtPoznTisk) with the selected note; -1 when the
    // list is empty.
    int FillNotePrintData() const;

    const QList<NoteRow>& rows() const { return m_rows; }
    int currentRow() const { return m_current; }
    const NoteRow* currentNote() const;
    // Selects a row (the grid's selection); remembered as profile value 29.
    void setCurrentRow(int row);

    // Program notes readable in firm `firm`: "index.rpo" of `dataFolder`, section RPO,
    // keys FILE1, FILE2, ... up to the first missing or empty key. Missing files,
    // names that leave the data folder and notes of another firm are skipped.
    static QList<NoteRow> readProgramNotes(const QString& dataFolder, const QString& firm);
    // Whether a row of Poznamky is listed for the user `userNumber` in `firm`. A
    // note whose author is no user (written before the first user existed, or by
    // a user since removed) is every user's: no note may become unreachable.
    static bool isUserNoteVisible(bool zobrazOst, qint64 vytvorId, bool authorIsUser,
                                  const QString& noteFirm, bool vyrizeno, qint64 userNumber,
                                  const QString& firm, bool showDone);

private:
    bool saveNote(NoteRow& row, bool isNew);
    void removeRow(int row);

    QList<NoteRow> m_rows;
    int m_current = -1;
    CardOpener m_openCard;
};
