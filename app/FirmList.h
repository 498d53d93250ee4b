#pragma once

#include <QList>
#include <QString>

// The list of firms: the ".MDB" files of the data folder apart from Global.MDB.
// This is the logic behind the window TfrmSeznamFirem; the window shows rows(),
// and calls these routines from its buttons.
class FirmList {
public:
    struct Row {
        QString nazev;  // the firm's name (setting 1)
        QString soubor; // file name, upper case
        bool nova = false;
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
    // "Přidat novou firmu": the question, the copy of Res/0001.res to FirmaN.MDB.
    // Returns the new row (the window then opens it as if "Otevřít" was pressed)
    // or -1 when nothing was added.
    int addNewFirm();
    // "DEMO": copies Res/0003.res to DEMO.MDB; returns the new row or -1.
    int addDemo();
    // "Vyjmout": the questions, the typed confirmation, the delete. True when deleted.
    bool deleteFirm(int row);
    // The data folder button: question, dialog, Run.ini. True when the program
    // must now end (without EndProgram).
    bool redirectDataFolder();
    // "Opravit databáze": question, start of the maintenance tool. True when the
    // program must now end through EndProgram.
    bool startMaintenanceTool();

    // "Firma" + n + ".MDB" with the smallest free n from 1 to 10000, or empty.
    static QString newFirmFileName();

private:
    QList<Row> m_rows;
    bool m_demoPresent = false;
    void sortRows();
};

// The whole list of firms: build, show (windows().openFirmList), open.
// 1 when a firm was opened.
int OpenFirmList();
