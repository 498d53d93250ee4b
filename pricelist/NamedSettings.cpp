/*
 * Keeps named settings as rows of table Filtry: it lists them for a module, checks a name, and
 * inserts, updates, reads and deletes rows. Single rows are addressed by ID; the module number
 * only decides which list shows them. The writing methods do not call checkName, so the caller
 * does that first. Only deleteCurrent requeries an open list; after the other writes that is left
 * to the caller.
 */
#include "pricelist/NamedSettings.h"

#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Ui.h"

Dataset& NamedSettings::openList(int module)
{
    return db().openFree(db().agendaFree1, db().agenda,
                         QStringLiteral("SELECT * FROM Filtry WHERE IDModulu = ") +
                             QString::number(module));
}

bool NamedSettings::checkName(const QString& name)
{
    if (!name.isEmpty())
        return true;
    ui().information(QStringLiteral("Musíte zadat název."));
    return false;
}

bool NamedSettings::rename(qint64 id, const QString& name)
{
    // The name goes in as a bound parameter, so quotes in it need no doubling; only the numeric ID
    // is put into the SQL text.
    return updateRow(db().agenda,
                     QStringLiteral("UPDATE Filtry SET Nazev = :Nazev WHERE ID = ") +
                         QString::number(id),
                     {{Col::Nazev, name}});
}

int NamedSettings::deleteCurrent(Dataset& list)
{
    if (list.eof())
        return -1;
    if (!ui().confirm(QStringLiteral("Opravdu chcete vyjmout tento záznam ?")))
        return -1;
    if (!refreshBeforeEdit(list))
        return -1;
    const qint64 id = list.integer(Col::ID);
    // The neighbour has to be found while the row is still in the list, as the requery below drops
    // it.
    const qint64 neighbour = NextRecordID(list);
    db().agenda.execute(QStringLiteral("DELETE FROM Filtry WHERE ID = ") + QString::number(id));
    list.requery();
    // With no neighbour, or one that is gone after the requery, the list stands on its first row.
    if (neighbour < 0 || !list.locate(Col::ID, neighbour))
        list.first();
    return 0;
}

qint64 NamedSettings::saveAs(int module, const QString& name, const QString& value)
{
    return insertRow(db().agenda,
                     QStringLiteral("INSERT INTO Filtry (IDModulu, Nazev, Konfigurace, Hodnota) "
                                    "VALUES (:IDModulu, :Nazev, :Konfigurace, :Hodnota)"),
                     {{QStringLiteral("IDModulu"), module},
                      {Col::Nazev, name},
                      {QStringLiteral("Konfigurace"), app().userProfile},
                      {Col::Hodnota, value}});
}

bool NamedSettings::save(qint64 id, int module, const QString& name, const QString& value)
{
    // IDModulu is overwritten too, so a different module number would move the row to that
    // module's list.
    return updateRow(db().agenda,
                     QStringLiteral("UPDATE Filtry SET IDModulu = :IDModulu, Nazev = :Nazev, "
                                    "Konfigurace = :Konfigurace, Hodnota = :Hodnota WHERE ID = ") +
                         QString::number(id),
                     {{QStringLiteral("IDModulu"), module},
                      {Col::Nazev, name},
                      {QStringLiteral("Konfigurace"), app().userProfile},
                      {Col::Hodnota, value}});
}

QString NamedSettings::value(qint64 id)
{
    // A missing row and a stored empty value look the same to the caller.
    return db()
        .agenda
        .scalar(QStringLiteral("SELECT Hodnota FROM Filtry WHERE ID = ") + QString::number(id))
        .toString();
}
