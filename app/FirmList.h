#pragma once

#include "store/ServerLocation.h"

#include <QList>
#include <QString>
#include <optional>

struct NewFirmChoice;

// The list of firms: the ".MDB" files of the data folder apart from Global.MDB,
// and the firms that Run.ini names on a database server (a file whose name
// stands for a server firm is left out: that firm lives on the server now).
// This is the logic behind the window TfrmSeznamFirem; the window shows rows(),
// and calls these routines from its buttons.
class FirmList {
public:
    struct Row {
        QString nazev;  // the firm's name (setting 1)
        QString soubor; // file name, upper case; the database's name for a server firm
        bool nova = false;
        QString firm; // what stands for the firm (CurrentFirm): the file's base name
        std::optional<ServerLocation> server; // where a server firm lives
        bool unreachable = false;             // a server firm whose name could not be read

        // "datová složka", or the server ("server db.firma.cz:5432").
        QString locationText() const;
    };

    // Builds the list (working window "Načítám seznam firem..."): sorted by name.
    void build();
    const QList<Row>& rows() const { return m_rows; }
    bool demoPresent() const { return m_demoPresent; }
    // Row of the open firm, or -1.
    int openFirmRow() const;

    // Opens the firm of the row (CurrentFirm, OpenFirmDatabase, a new firm's
    // numbering series and name, notes). 0 on success; non-zero after
    // "Při otevření firmy došlo k chybě, program bude ukončen." — the program ends.
    int open(int row);
    // "Přidat novou firmu": the question, the new-firm dialog, then either the
    // copy of Res/0001.res to FirmaN.MDB or a new database on a server
    // (addServerFirm). A server that cannot be reached, or a database that is
    // not the firm's, shows the dialog again with everything typed. Returns the
    // new row (the window then opens it as if "Otevřít" was pressed) or -1 when
    // nothing was added.
    int addNewFirm();
    // A firm on a database server, named FirmaN in Run.ini: a new database made
    // for the firm's schema and filled as the new-firm template is, or an empty
    // one the administrator made; an existing firm database is added to the list
    // after a question. Returns the new row or -1 after the message; a server
    // that cannot be reached is named in a Czech sentence that says what to
    // check, with the database library's own text under it.
    int addServerFirm(const NewFirmChoice& choice);
    // "DEMO": copies Res/0003.res to DEMO.MDB; returns the new row or -1.
    int addDemo();
    // "Vyjmout": the questions, the typed confirmation, the delete. True when deleted.
    // A server firm leaves the list (Run.ini); its database is dropped only when
    // the user asks for it too, with the same typed confirmation.
    bool deleteFirm(int row);
    // The data folder button: question, dialog, Run.ini. True when the program
    // must now end (without EndProgram).
    bool redirectDataFolder();
    // "Opravit databáze": question, start of the maintenance tool. True when the
    // program must now end through EndProgram.
    bool startMaintenanceTool();

    // "Firma" + n + ".MDB" with the smallest free n from 1 to 10000, or empty; a
    // number that a server firm's name takes is not free either.
    static QString newFirmFileName();
    // Why the values of a server firm cannot be used (the dialog's check), or
    // empty when they can.
    static QString checkNewServerFirm(const NewFirmChoice& choice);

private:
    QList<Row> m_rows;
    bool m_choiceRefused = false; // addServerFirm: the typed values could not be used
    bool m_demoPresent = false;
    void sortRows();
    bool deleteServerFirm(int row);
};

// The whole list of firms: build, show (windows().openFirmList), open.
// 1 when a firm was opened.
int OpenFirmList();
