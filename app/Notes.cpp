/*
 * Builds the list of desktop notes and carries out the actions on it: edit, add, delete, filter
 * and print. Program notes come from files named in "index.rpo", user notes from the Poznamky
 * table; LoadDesktopNotes() puts both into one list, program notes first. The other methods work
 * on the selected row of that list, and setCurrentRow() also remembers the note's id in the firm
 * profile so that a reload can find it again. Changes go to the table or the file first and to the
 * list only after that.
 */
#include "app/Notes.h"

#include "app/IniFile.h"
#include "printing/PrintJob.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Paths.h"
#include "store/RecordLock.h"
#include "store/TextCodec.h"
#include "store/Ui.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kProgramNoteNotEditable = QStringLiteral(
    "Tato poznámka obsahuje texty vztažené přímo k programu a nelze ji proto editovat. Tip: "
    "tlačítkem \"Přidat poznámku\" si můžete vytvořit svoji vlastní poznámku, kterou můžete "
    "libovolně upravovat.");
const QString kDeleteQuestion =
    QStringLiteral("Vyjmutí poznámky je nevratná operace, opravdu chcete pokračovat?");
const QString kDeleteTip = QStringLiteral(
    "Tip: chcete-li pouze vypnout zobrazování této poznámky, klepněte na NE a zvolte [Opravit "
    "poznámku]. Na kartě následně aktivujte přepínač \"Vyřízeno\" a záznam uložte. Vyřízené "
    "poznámky můžete zobrazit kdykoliv později tlačítkem [Filtr].");
const QString kFilterOn =
    QStringLiteral("Chcete zapnout zobrazování již vyřízených poznámek na ploše?");
const QString kFilterOff =
    QStringLiteral("Chcete vypnout zobrazování již vyřízených poznámek na ploše?");
const QString kNewTitle = QStringLiteral("<bez názvu>");

// A name from "index.rpo" as a path inside the data folder; empty when it would
// point outside it (an absolute path or a ".." step), so that neither reading nor
// "Vyjmout poznámku" can reach other files.
QString insideDataFolder(const QString& name)
{
    QString relative = name.trimmed();
    // Both kinds of slash are made one first, otherwise "..\x" would pass the step test below as a
    // single harmless name.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) ||
        (relative.size() > 1 && relative[1] == QLatin1Char(':')))
        return QString();
    // Whole steps are compared, so "a/../b" is refused while a name such as "a..b.txt" is
    // accepted.
    for (const QString& step : relative.split(QLatin1Char('/')))
        if (step == QLatin1String(".."))
            return QString();
    return relative;
}

// The name of a "name=value" line (the whole line when it has no "=").
QString lineName(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    // A line without "=" gives an empty name, so ordinary note text is not taken for a "#VAL"
    // line.
    return eq < 0 ? QString() : line.left(eq);
}

int indexOfName(const QStringList& lines, const QString& name)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lineName(lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString valueOf(const QStringList& lines, const QString& name)
{
    const int i = indexOfName(lines, name);
    // Everything after the first "=" belongs to the value: "#VAL1=a=b" gives "a=b". A missing name
    // gives empty text.
    return i < 0 ? QString() : lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1);
}

} // namespace

// All three conditions must hold: the author, the firm and the done state. A note not shared with
// others is still shown to everybody once its author is no longer in Login: user 5 does not see a
// private note of user 3 until user 3 is removed.
bool Notes::isUserNoteVisible(bool zobrazOst, qint64 vytvorId, bool authorIsUser,
                              const QString& noteFirm, bool vyrizeno, qint64 userNumber,
                              const QString& firm, bool showDone)
{
    return (zobrazOst || vytvorId == userNumber || !authorIsUser) &&
           (noteFirm.isEmpty() || noteFirm.compare(firm, Qt::CaseInsensitive) == 0) &&
           (!vyrizeno || showDone);
}

QList<NoteRow> Notes::readProgramNotes(const QString& dataFolder, const QString& firm)
{
    QList<NoteRow> notes;
    IniFile index;
    if (!index.load(resolvePathCase(dataFolder + QStringLiteral("index.rpo"))))
        return notes;
    for (int n = 1;; ++n) {
        const QString name =
            index.value(QStringLiteral("RPO"), QStringLiteral("FILE") + QString::number(n));
        // The first missing or empty number ends the index: with FILE1, FILE2 and FILE4 only the
        // first two are read.
        if (name.trimmed().isEmpty())
            break;
        const QString relative = insideDataFolder(name);
        if (relative.isEmpty())
            continue;
        QFile file(resolvePathCase(dataFolder + relative));
        if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
            continue; // a deleted program note stays listed in the index
        QString text = TextCodec::decode(file.readAll());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QStringList lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // the line end of the last line
        // Title and firm must be read before the loop below takes the "#VAL" lines out of the
        // text.
        const QString title = valueOf(lines, QStringLiteral("#VAL1"));
        const QString noteFirm = valueOf(lines, QStringLiteral("#VAL2")).trimmed();
        for (int val = 1;; ++val) {
            // The position is searched anew for each number, since every removal shifts the lines
            // after it. The loop ends at the first number not found, and what remains is the
            // note's text.
            const int i = indexOfName(lines, QStringLiteral("#VAL") + QString::number(val));
            if (i < 0)
                break;
            lines.removeAt(i);
        }
        if (!noteFirm.isEmpty() && noteFirm.compare(firm, Qt::CaseInsensitive) != 0)
            continue;
        NoteRow row;
        // The id comes from the number in the index, not from the place in the list: FILE1 gives
        // -1001 and FILE3 gives -1003 even when FILE2 is skipped. A remembered id therefore still
        // finds its note.
        row.id = -(1000 + n);
        row.nazev = title.left(50);
        row.detail = lines.join(QLatin1Char('\n'));
        row.zobrazOst = true;
        row.viditelna = true;
        row.vytvorId = 0;
        row.vyrizeno = false;
        // Kept for DeleteNote(), which removes the file by this path.
        row.rpoSoubor = relative;
        notes.append(row);
    }
    return notes;
}

// Reloads both sources and selects the note with the given id. When it is not in the list, the
// last row is selected; an empty list leaves no selection and the remembered id unchanged.
int Notes::LoadDesktopNotes(qint64 id)
{
    m_rows.clear();
    m_current = -1;
    const AppState& s = app();
    m_rows = readProgramNotes(s.dataFolder, s.currentFirm);

    const Dataset stored = db().global.query(QStringLiteral("SELECT * FROM Poznamky ORDER BY ID"));
    QSet<qint64> users;
    const Dataset logins = db().global.query(QStringLiteral("SELECT UzivID FROM Login"));
    // The existing users are collected once, so that each note's author can be checked without
    // another query.
    for (int r = 0; r < logins.rowCount(); ++r)
        users.insert(logins.integer(r, QStringLiteral("UzivID")));
    for (int r = 0; r < stored.rowCount(); ++r) {
        const QString firm = stored.text(r, QStringLiteral("Firma"));
        NoteRow row;
        row.id = stored.integer(r, Col::ID);
        row.nazev = stored.text(r, Col::Nazev);
        row.detail = stored.text(r, QStringLiteral("Detail"));
        row.zobrazOst = stored.boolean(r, QStringLiteral("ZobrazOst"));
        row.vytvorId = stored.integer(r, QStringLiteral("VytvorID"));
        row.vyrizeno = stored.boolean(r, QStringLiteral("Vyrizeno"));
        // An empty Firma means that the note is shown in all firms; saveNote() writes it by the
        // same rule.
        row.viditelna = firm.isEmpty();
        if (isUserNoteVisible(row.zobrazOst, row.vytvorId, users.contains(row.vytvorId), firm,
                              row.vyrizeno, s.userNumber, s.currentFirm, s.showFinishedNotes))
            m_rows.append(row);
    }

    if (!m_rows.isEmpty()) {
        int row = int(m_rows.size()) - 1;
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].id == id) {
                row = i;
                break;
            }
        setCurrentRow(row);
    }
    return 0;
}

const NoteRow* Notes::currentNote() const
{
    // The pointer leads into m_rows and must not be used after the list is changed or reloaded.
    return m_current >= 0 && m_current < m_rows.size() ? &m_rows[m_current] : nullptr;
}

void Notes::setCurrentRow(int row)
{
    // A row out of range clears the selection, but the id remembered in the profile stays.
    m_current = row >= 0 && row < m_rows.size() ? row : -1;
    if (m_current >= 0)
        firmProfile().noteId = int(m_rows[m_current].id);
}

void Notes::removeRow(int row)
{
    // The caller passes a valid row. With three rows, removing row 0 selects the new row 0, and
    // removing row 2 selects row 1.
    m_rows.removeAt(row);
    // The row that took its place, or the one before when it was the last.
    setCurrentRow(m_rows.isEmpty() ? -1 : qMin(row, int(m_rows.size()) - 1));
}

// Returns -1 when the note cannot be edited or stored, and 0 also when the card is cancelled or
// was only viewed. The values go from the row to the card and back through local copies, so the
// list is untouched until saveNote() succeeds.
int Notes::EditNote(CardMode mode)
{
    const bool isNew = mode == CardMode::New;
    const NoteRow* selected = isNew ? nullptr : currentNote();
    if (!isNew && !selected)
        return -1;
    // Program notes have no row in the table, so they are turned away before a lock is asked for.
    if (selected && selected->isProgramNote()) {
        ui().information(kProgramNoteNotEditable);
        return -1;
    }

    NoteRow row;
    NoteCardValues values;
    bool readOnly = false;
    RecordLock lock; // released on every way out
    if (isNew) {
        values.nazev = kNewTitle;
        row.vytvorId = app().userNumber;
    } else {
        row = *selected;
        switch (lock.open(QLatin1String(LockPart::Poznamky), row.id)) {
        case RecordLock::Result::Failed:
            return -1;
        case RecordLock::Result::Held:
            // When the lock is held elsewhere the card still opens, but only for reading.
            readOnly = true;
            break;
        case RecordLock::Result::Taken:
            break;
        }
        values.nazev = row.nazev;
        values.detail = row.detail;
        values.zobrazOst = row.zobrazOst;
        values.viditelna = row.viditelna;
        values.vyrizeno = row.vyrizeno;
    }

    // The order matters: readOnly is tested last, so a locked note is shown first and only then
    // left without saving.
    if (!m_openCard || !m_openCard(values, readOnly) || readOnly)
        return 0;

    // The same limit of 50 characters as for the titles of program notes.
    row.nazev = values.nazev.left(50);
    row.detail = values.detail;
    row.zobrazOst = values.zobrazOst;
    row.viditelna = values.viditelna;
    row.vyrizeno = values.vyrizeno;
    row.rpoSoubor.clear();
    // The list shows the change only once it is stored: a failed save leaves the
    // desktop as it was.
    if (!saveNote(row, isNew))
        return -1;

    int at = m_current;
    if (isNew) {
        // saveNote() has already put the new id into the row, so the list and the profile get the
        // real one.
        m_rows.append(row);
        at = int(m_rows.size()) - 1;
    } else {
        m_rows[at] = row;
    }
    setCurrentRow(at);
    // A note just marked as done leaves the list while finished notes are hidden; it stays in the
    // table and returns when the filter is switched.
    if (row.vyrizeno && !app().showFinishedNotes)
        removeRow(at);
    return 0;
}

bool Notes::saveNote(NoteRow& row, bool isNew)
{
    // One set of parameters serves both statements. A note not meant for all firms is stored under
    // the open firm's name in upper case; isUserNoteVisible() ignores case when it compares the
    // two.
    const QVariantMap params{
        {Col::Nazev, row.nazev},
        {QStringLiteral("Detail"), row.detail},
        {QStringLiteral("Firma"), row.viditelna ? QString() : app().currentFirm.toUpper()},
        {QStringLiteral("ZobrazOst"), row.zobrazOst},
        {QStringLiteral("VytvorID"), row.vytvorId},
        {QStringLiteral("Vyrizeno"), row.vyrizeno}};
    Connection& global = db().global;
    const int changed =
        isNew ? global.execute(QStringLiteral("INSERT INTO Poznamky (Nazev, Detail, Firma, "
                                              "ZobrazOst, VytvorID, Vyrizeno) VALUES (:Nazev, "
                                              ":Detail, :Firma, :ZobrazOst, :VytvorID, "
                                              ":Vyrizeno)"),
                               params)
              : global.execute(QStringLiteral("UPDATE Poznamky SET Nazev = :Nazev, Detail = "
                                              ":Detail, Firma = :Firma, ZobrazOst = :ZobrazOst, "
                                              "VytvorID = :VytvorID, Vyrizeno = :Vyrizeno WHERE "
                                              "ID = ") +
                                   QString::number(row.id),
                               params);
    // Zero changed rows counts as a failure too, for example when the note being updated no longer
    // exists.
    if (changed < 1) {
        ui().error(saveFailedMessage());
        return false;
    }
    if (isNew)
        row.id = global.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    return true;
}

int Notes::DeleteNote()
{
    const NoteRow* note = currentNote();
    if (!note)
        return -1;
    // Asked before the question, so the user does not confirm a deletion that cannot take place.
    if (!canDeleteRecord(QLatin1String(LockPart::Poznamky), note->id))
        return -1;
    // The tip suggests editing the note, which EditNote() refuses for program notes, so they get
    // the bare question.
    const QString question = note->isProgramNote()
                                 ? kDeleteQuestion
                                 : kDeleteQuestion + QStringLiteral("\r\r") + kDeleteTip;
    if (!ui().confirm(question))
        return -1;
    if (note->isProgramNote()) {
        const QString path = resolvePathCase(app().dataFolder + note->rpoSoubor);
        // A file already gone counts as deleted and only the row goes; a file that cannot be
        // removed keeps its row. The index is not changed, as readProgramNotes() passes over
        // missing files.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            ui().error(QStringLiteral("Soubor ") + path + QStringLiteral(" nelze smazat."));
            return -1;
        }
    } else {
        db().global.execute(QStringLiteral("DELETE FROM Poznamky WHERE ID = ") +
                            QString::number(note->id));
    }
    // From here on the pointer in note is no longer valid, because the row it led to is removed.
    removeRow(m_current);
    return 0;
}

int Notes::SwitchFilter()
{
    AppState& s = app();
    if (!ui().confirm(s.showFinishedNotes ? kFilterOff : kFilterOn))
        return -1;
    // The flag is changed before the reload, which reads it to choose the rows.
    s.showFinishedNotes = !s.showFinishedNotes;
    return Refresh();
}

int Notes::Refresh()
{
    const NoteRow* note = currentNote();
    // The id is passed by value, so it survives the clearing of the list that note points into.
    // Without a selection the id remembered in the profile is used.
    return LoadDesktopNotes(note ? note->id : firmProfile().noteId);
}

int Notes::FillNotePrintData() const
{
    const NoteRow* note = currentNote();
    if (!note)
        return -1;
    SetNotePrintData(note->nazev, note->detail);
    return 0;
}
