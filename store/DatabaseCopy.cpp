/*
 * Copies the tables of a firm or global database from one connection to another and proves the
 * result by checksum. CopyDatabase drives it: it checks the source's version and columns, takes
 * the target lock, builds or checks the target's schema, then empties and refills one table after
 * another inside a transaction. Rows travel as batches from readTable; cellAt turns a value into a
 * Cell, which is both hashed and written, by COPY to a server or by grouped INSERTs to a file. The
 * column list of copiedColumns fixes the order of fields for the select, the hash and the write,
 * so the three must keep using the same list. EnsureServerDatabase stands apart and creates a
 * server database when its name is not there yet.
 */
#include "store/DatabaseCopy.h"

#include "store/AppState.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/PgDialect.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "store/Ui.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <limits>

const char* const kCopyTargetBusy =
    "Do cílové databáze právě kopíruje data jiný převod nebo obnovení firmy. Počkejte na jeho "
    "dokončení a zkuste to znovu.";

namespace {

// Rows read from the source and committed at a time.
constexpr int kBatchRows = 5000;
// Values of one INSERT with several rows: well under both engines' limit of
// parameters in one statement.
constexpr int kValuesPerInsert = 2000;

// How a column's values are kept and compared, from its type in the schema.
enum class ValueKind { Integer, Double, Bool, Text, Bytes };

// Dates share the Double kind because they are compared by their day number. A type not named here
// falls through to Text, which is how TEXT(50) gets its kind.
ValueKind kindOf(const QString& type)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("INTEGER"))
        return ValueKind::Integer;
    if (t == QLatin1String("DOUBLE") || t == QLatin1String("DATETIME"))
        return ValueKind::Double;
    if (t == QLatin1String("BIT"))
        return ValueKind::Bool;
    if (t == QLatin1String("BLOB"))
        return ValueKind::Bytes;
    return ValueKind::Text;
}

// The position in the list is also the field index in the datasets read with it. For a server
// target, widenForLongTexts raises `size` while a table is being copied.
struct CopiedColumn {
    QString name;
    ValueKind kind;
    int size = 0; // the declared size of a TEXT(n)
};

// "TEXT(50)" gives 50. A type without a length gives 0, which widenForLongTexts takes as a column
// it need not measure.
int textSize(const QString& type)
{
    static const QRegularExpression sized(QStringLiteral("^TEXT\\((\\d+)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sized.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

const QList<TableDef>& tablesOf(DatabaseKind kind)
{
    return kind == DatabaseKind::Firm ? firmTables() : globalTables();
}

int versionOf(DatabaseKind kind)
{
    return kind == DatabaseKind::Firm ? kFirmDatabaseVersion : kGlobalDatabaseVersion;
}

// The columns of a table in this program's version, the key first.
QList<CopiedColumn> copiedColumns(const TableDef& table)
{
    // The key has to stay at index 0: readTable takes its next starting point from column 0, and
    // the error messages read the row key there.
    QList<CopiedColumn> out;
    if (table.hasKey)
        out.append({QStringLiteral("ID"), ValueKind::Integer, 0});
    // Both sides carry the program's version, which has every column of the schema.
    for (const ColumnDef& c : table.columns)
        out.append({c.name, kindOf(c.type), textSize(c.type)});
    return out;
}

QString columnList(const QList<CopiedColumn>& columns)
{
    QStringList names;
    for (const CopiedColumn& c : columns)
        names << c.name;
    return names.join(QLatin1String(", "));
}

// One cell as the copy reads it: null, or the value of its kind.
struct Cell {
    // A null cell leaves the other members at their defaults. Otherwise the member matching the
    // kind carries the value, with Bool sharing `integer`.
    bool null = true;
    qint64 integer = 0;
    double number = 0.0;
    QString text;
    QByteArray bytes;
};

// The schema's kind decides the form of the result, not the type the engine reports. When the two
// agree the value comes straight from the typed column data, otherwise it is converted through a
// variant, so both engines yield comparable cells.
Cell cellAt(const Dataset& ds, int row, int field, ValueKind kind)
{
    Cell cell;
    if (ds.isNullAt(row, field))
        return cell;
    cell.null = false;
    const FieldType type = ds.field(field).type;
    switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Bool:
        if (type == FieldType::Integer || type == FieldType::Bool)
            cell.integer = ds.columnData(field).ints[row];
        else
            cell.integer = ds.valueAt(row, field).toLongLong();
        // Any nonzero value becomes 1, so a true stored as -1 on one side and as 1 on the other
        // hashes the same.
        if (kind == ValueKind::Bool)
            cell.integer = cell.integer != 0 ? 1 : 0;
        break;
    case ValueKind::Double:
        if (type == FieldType::Double || type == FieldType::DateTime)
            cell.number = ds.columnData(field).nums[row];
        else
            cell.number = ds.valueAt(row, field).toDouble();
        if (cell.number == 0.0)
            cell.number = 0.0; // a negative zero is zero: a file keeps it as 0
        break;
    case ValueKind::Text:
        cell.text =
            type == FieldType::String ? ds.stringAt(row, field) : ds.valueAt(row, field).toString();
        break;
    case ValueKind::Bytes:
        cell.bytes = ds.blob(row, field); // a read result: view and storage rows are one
        break;
    }
    return cell;
}

// Feeds one cell to the checksum in an unambiguous form: a tag byte, then the value or its length.
// Because of the length, the neighbouring texts "ab", "c" and "a", "bc" hash differently. A null
// adds the single byte N, while an empty text adds T and eight zero bytes.
void addToHash(QCryptographicHash& hash, const Cell& cell, ValueKind kind)
{
    if (cell.null) {
        hash.addData(QByteArrayView("N", 1));
        return;
    }
    // The fixed byte order keeps the checksum independent of the machine that computes it.
    const auto addNumber = [&hash](char tag, quint64 bits) {
        char buffer[9];
        buffer[0] = tag;
        qToLittleEndian(bits, buffer + 1);
        hash.addData(QByteArrayView(buffer, 9));
    };
    switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Bool:
        addNumber('I', quint64(cell.integer));
        break;
    case ValueKind::Double: {
        // The bit pattern is hashed, so doubles match only when they are identical, with no
        // rounding. This is why cellAt has to turn a negative zero into a plain one first.
        quint64 bits;
        std::memcpy(&bits, &cell.number, sizeof bits);
        addNumber('D', bits);
        break;
    }
    case ValueKind::Text: {
        const QByteArray utf8 = cell.text.toUtf8();
        addNumber('T', quint64(utf8.size()));
        hash.addData(utf8);
        break;
    }
    case ValueKind::Bytes:
        addNumber('B', quint64(cell.bytes.size()));
        hash.addData(cell.bytes);
        break;
    }
}

// Keeps a null apart from an empty value when writing. A null cell becomes an invalid variant,
// whereas a QString or QByteArray that is merely null inside a non-null cell is replaced by an
// empty one.
QVariant parameterOf(const Cell& cell, ValueKind kind)
{
    if (cell.null)
        return QVariant();
    switch (kind) {
    case ValueKind::Integer:
        return cell.integer;
    case ValueKind::Bool:
        return cell.integer != 0;
    case ValueKind::Double:
        return cell.number;
    case ValueKind::Text:
        return cell.text.isNull() ? QStringLiteral("") : cell.text;
    case ValueKind::Bytes:
        return cell.bytes.isNull() ? QByteArray("") : cell.bytes;
    }
    return QVariant();
}

// Reads a table in key order, a batch at a time; `batch` returns false to stop.
void readTable(Connection& connection, const TableDef& table, const QList<CopiedColumn>& columns,
               const std::function<bool(const Dataset&)>& batch)
{
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(columnList(columns), table.name);
    if (!table.hasKey) {
        // The small tables without a key (Verze) are read whole, in the order of their values.
        batch(connection.query(select + QStringLiteral(" ORDER BY ") + columnList(columns)));
        return;
    }
    // Each page starts after the last key seen rather than at a row offset, so later pages need
    // not step over the rows already read.
    const QString page =
        select + QStringLiteral(" WHERE ID > :OdID ORDER BY ID LIMIT %1").arg(kBatchRows);
    // Starting at the lowest number rather than at 0 lets rows with negative keys be read too.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const Dataset ds = connection.query(page, {{QStringLiteral("OdID"), after}});
        // An empty table with a key ends here without a call of `batch`, so its checksum is that
        // of no data and its count stays 0.
        if (ds.storageRowCount() == 0 || !batch(ds))
            return;
        // A short page is the last one. 12000 rows take three queries (5000, 5000, 2000); 10000
        // rows also take three, the third coming back empty.
        if (ds.storageRowCount() < kBatchRows)
            return;
        after = ds.columnData(0).ints[ds.storageRowCount() - 1];
    }
}

// Keeps the first 8 of the 32 bytes of SHA-256, which gives 16 hexadecimal digits.
QByteArray hexOf(QCryptographicHash& hash)
{
    return hash.result().left(8).toHex();
}

// The Verze table stands for the whole schema: a database that has it is treated as already built,
// and one without it as new.
bool hasSchema(Connection& connection)
{
    return connection.tables().contains(QStringLiteral("Verze"), Qt::CaseInsensitive);
}

// The versions must be equal, since the column list comes from the program's own schema. `side` is
// the Czech name of the database that opens the message.
void requireProgramVersion(Connection& connection, DatabaseKind kind, const QString& side)
{
    const int expected = versionOf(kind);
    const int version = readDatabaseVersion(connection);
    if (version == expected)
        return;
    if (version < expected)
        throw DbError(QStringLiteral("%1 je starší verze (%2), než s jakou pracuje program (%3). "
                                     "Otevřete ji nejprve programem, který ji převede, a potom "
                                     "ji zkopírujte znovu.")
                          .arg(side)
                          .arg(version)
                          .arg(expected));
    throw DbError(QStringLiteral("%1 je novější verze (%2), než s jakou pracuje program (%3).")
                      .arg(side)
                      .arg(version)
                      .arg(expected));
}

// Looks at the real columns in addition to the version number, so that a missing one is reported
// by name before rows are deleted or written. Names are compared without regard to case.
void requireColumns(Connection& connection, const TableDef& table,
                    const QList<CopiedColumn>& columns, const QString& side)
{
    const QStringList present = connection.columns(table.name);
    for (const CopiedColumn& c : columns) {
        if (!present.contains(c.name, Qt::CaseInsensitive))
            throw DbError(
                QStringLiteral("%1 nemá v tabulce %2 sloupec %3.").arg(side, table.name, c.name));
    }
}

// Prepares a server database that was created empty for the program's schema.
void prepareServerDatabase(Connection& connection)
{
    if (!connection.isServer())
        return;
    // The collation serves as the mark that the setup has been run; when it exists, the statements
    // are not executed again.
    if (connection
            .scalar(QStringLiteral("SELECT count(*) FROM pg_collation WHERE collname = 'unicase'"))
            .toLongLong() > 0)
        return;
    for (const QString& statement : pgDatabaseSetup())
        connection.execute(statement);
}

// Writes the rows of one batch with INSERTs of several rows each.
void insertRows(Connection& to, const TableDef& table, const QList<CopiedColumn>& columns,
                const Dataset& ds)
{
    const int columnCount = int(columns.size());
    // Limits a group by values and by rows. With 30 columns, 2000 / 30 gives 66 rows and 1980
    // values; with 10 columns the quotient is 200 and the cap of 100 rows applies. The lower bound
    // of 1 keeps the loop moving for a very wide table.
    const int rowsPerInsert = qMax(1, qMin(100, kValuesPerInsert / columnCount));
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table.name, columnList(columns));
    QString fullText; // the statement of a whole group, the same for every group
    const auto statementFor = [&](int rows) -> QString {
        QStringList groups;
        for (int r = 0; r < rows; ++r) {
            // Parameters are numbered row by row: with 10 columns, row 2 and column 3 give :p23.
            // The filling loop below uses the same formula, and the two must stay in step.
            QStringList names;
            for (int c = 0; c < columnCount; ++c)
                names << QStringLiteral(":p%1").arg(r * columnCount + c);
            groups << QLatin1Char('(') + names.join(QLatin1String(", ")) + QLatin1Char(')');
        }
        return head + groups.join(QLatin1String(", "));
    };
    QStringList parameterNames;
    for (int i = 0; i < rowsPerInsert * columnCount; ++i)
        parameterNames << QStringLiteral("p%1").arg(i);

    const int rowCount = ds.storageRowCount();
    for (int first = 0; first < rowCount; first += rowsPerInsert) {
        const int rows = qMin(rowsPerInsert, rowCount - first);
        QVariantMap params;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columnCount; ++c)
                params.insert(
                    parameterNames[r * columnCount + c],
                    parameterOf(cellAt(ds, first + r, c, columns[c].kind), columns[c].kind));
        }
        // The text of a full group is built once and reused. Only a shorter last group needs its
        // own: 5000 rows in groups of 66 make 75 full ones and a rest of 50.
        if (rows == rowsPerInsert && fullText.isEmpty())
            fullText = statementFor(rows);
        const QString sql = rows == rowsPerInsert ? fullText : statementFor(rows);
        try {
            to.execute(sql, params);
        } catch (const DbError& e) {
            // The key named is that of the first row in the group, so the row that failed is that
            // one or a later one of the same statement. The engine's error code is passed on.
            const QString where = table.hasKey ? QStringLiteral("Tabulka %1, řádky od ID %2: ")
                                                     .arg(table.name)
                                                     .arg(ds.columnData(0).ints[first])
                                               : QStringLiteral("Tabulka %1: ").arg(table.name);
            throw DbError(where + e.message(), e.code());
        }
    }
}

// Writes the rows of one batch into a server in one stream (COPY).
void copyRows(Connection& to, const TableDef& table, const QList<CopiedColumn>& columns,
              const Dataset& ds)
{
    // The whole batch is encoded in memory before it is sent, so a text refused below stops the
    // batch before any of its rows reach the server.
    const int columnCount = int(columns.size());
    const int rowCount = ds.storageRowCount();
    QByteArray stream;
    QVariantList values;
    values.reserve(columnCount);
    for (int row = 0; row < rowCount; ++row) {
        values.clear();
        for (int c = 0; c < columnCount; ++c) {
            const Cell cell = cellAt(ds, row, c, columns[c].kind);
            // A file keeps a zero character in a text, a server cannot.
            if (columns[c].kind == ValueKind::Text && cell.text.contains(QChar(0)))
                throw DbError(QStringLiteral("Tabulka %1, řádek ID %2, sloupec %3: text obsahuje "
                                             "znak s kódem 0, který databáze na serveru neuloží.")
                                  .arg(table.name)
                                  .arg(table.hasKey ? ds.columnData(0).ints[row] : row + 1)
                                  .arg(columns[c].name));
            values << parameterOf(cell, columns[c].kind);
        }
        Connection::appendCopyRow(stream, values);
    }
    try {
        to.copyIn(table.name, columnList(columns), stream);
    } catch (const DbError& e) {
        // The server takes the batch as one stream, so the message can give only the key at which
        // the batch begins.
        const QString where = table.hasKey && rowCount > 0
                                  ? QStringLiteral("Tabulka %1, řádky od ID %2: ")
                                        .arg(table.name)
                                        .arg(ds.columnData(0).ints[0])
                                  : QStringLiteral("Tabulka %1: ").arg(table.name);
        throw DbError(where + e.message(), e.code());
    }
}

// A database file keeps a text longer than its column's declared size (the
// windows limit what is typed, imports and older versions did not); a server
// refuses it. Before a batch goes to a server, a text column whose longest value
// in it is longer than the column is widened to that length, so that nothing is
// cut; the widened columns are listed in the result.
void widenForLongTexts(Connection& to, const TableDef& table, QList<CopiedColumn>& columns,
                       const Dataset& ds, QStringList& widened)
{
    if (!to.isServer())
        return;
    for (int c = 0; c < columns.size(); ++c) {
        CopiedColumn& column = columns[c];
        if (column.size <= 0)
            continue;
        int longest = 0;
        for (int row = 0; row < ds.storageRowCount(); ++row) {
            if (ds.isNullAt(row, c))
                continue;
            const QString value = cellAt(ds, row, c, column.kind).text;
            // The UTF-16 length is never below the number of characters, so it works as a cheap
            // first test. Three characters of which one is a surrogate pair have 4 units: with a
            // size of 3 they pass this test, are counted as 3, and cause no widening.
            if (value.size() > column.size) // UTF-16 units; the server counts characters
                longest = qMax(longest, int(value.toUcs4().size()));
        }
        if (longest <= column.size)
            continue;
        // PostgreSQL runs ALTER TABLE inside the open transaction, so rolling back a Whole copy
        // also undoes the widening.
        to.execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                       .arg(table.name, column.name,
                            pgColumnType(QStringLiteral("TEXT(%1)").arg(longest))));
        // Later batches have to compare with the new length. If a column of 50 was widened to 80
        // and the size stayed 50, a batch whose longest text is 60 would try to narrow it to 60.
        column.size = longest;
        // A column can appear here more than once, when a later batch brings a still longer text.
        widened << QStringLiteral("%1.%2 (%3)").arg(table.name, column.name).arg(longest);
    }
}

// Moves a server table's identity sequence past its largest key.
void moveSequence(Connection& to, const TableDef& table)
{
    if (!to.isServer() || !table.hasKey)
        return;
    // With `false` as the last argument the next key handed out is exactly the given number: 121
    // when the largest ID is 120, and 1 for an empty table. Without this step new rows would
    // collide with the copied keys, because the copy writes IDs itself. The column name is in
    // lower case because the function takes it literally.
    to.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(:Tabulka, 'id'), "
                             "coalesce(max(ID), 0) + 1, false) FROM %1")
                  .arg(table.name),
              {{QStringLiteral("Tabulka"), table.name.toLower()}});
}

// The server session's lock that one copy into a database holds for its run.
// The pair of 32-bit keys is a key space apart from the single 64-bit keys of
// the record locks.
class CopyTargetLock {
public:
    explicit CopyTargetLock(Connection& target) : m_target(target)
    {
        if (!target.isServer())
            return;
        // The call returns at once instead of waiting for the other copy. Being a session lock, it
        // also outlasts the commits between batches, which would release a lock tied to the
        // transaction.
        if (!target.scalar(QStringLiteral("SELECT pg_try_advisory_lock(7327, 1)")).toBool())
            throw DbError(QString::fromUtf8(kCopyTargetBusy));
        m_held = true;
    }
    ~CopyTargetLock()
    {
        if (!m_held)
            return;
        try {
            // An exception must not leave the destructor, which may be running because another
            // error is already on its way up.
            m_target.scalar(QStringLiteral("SELECT pg_advisory_unlock(7327, 1)"));
        } catch (const DbError&) {
            // A session that is gone has released it.
        }
    }
    // A copy of the object would release the lock a second time, so copying is ruled out.
    CopyTargetLock(const CopyTargetLock&) = delete;
    CopyTargetLock& operator=(const CopyTargetLock&) = delete;

private:
    // Held by reference: the connection has to outlive the lock, since the destructor still runs a
    // statement on it.
    Connection& m_target;
    bool m_held = false;
};

// A value in a libpq connection string: quoted, with \ and \' escaped.
QString quotedConnectionValue(const QString& value)
{
    QString out = value;
    // Backslashes go first. In the other order, the ones added before apostrophes would be doubled
    // in turn. The value a'b becomes 'a\'b' with its outer quotes.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Doubles the quotes inside the name, so a"b becomes "a""b". Quoting also keeps the server from
// folding the name to lower case.
QString quotedIdentifier(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

bool cancelRequested()
{
    // The copy runs in the calling thread, so pending events are handled here before the flag is
    // read; otherwise a cancel waiting among them would not be noticed.
    ui().processEvents();
    return app().cancelRequested;
}

} // namespace

bool CopyResult::complete() const
{
    // The answer means something only after the check in CopyDatabase has filled in the target
    // sides. A cancelled copy is incomplete even if the tables listed in it match.
    if (cancelled)
        return false;
    for (const TableComparison& t : tables) {
        if (!t.equal())
            return false;
    }
    return true;
}

// Uses the same columns, row order and cell encoding as the hashing in CopyDatabase. A change to
// one of the two has to be made in the other, or equal tables would compare as different.
TableChecksum tableChecksum(Connection& connection, const TableDef& table)
{
    const QList<CopiedColumn> columns = copiedColumns(table);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    TableChecksum out{table.name, 0, {}};
    readTable(connection, table, columns, [&](const Dataset& ds) {
        for (int row = 0; row < ds.storageRowCount(); ++row) {
            for (int c = 0; c < columns.size(); ++c)
                addToHash(hash, cellAt(ds, row, c, columns[c].kind), columns[c].kind);
        }
        out.rows += ds.storageRowCount();
        return true;
    });
    out.checksum = hexOf(hash);
    return out;
}

QList<TableChecksum> databaseChecksums(Connection& connection, DatabaseKind kind)
{
    QList<TableChecksum> out;
    for (const TableDef& table : tablesOf(kind))
        out << tableChecksum(connection, table);
    return out;
}

bool DatabaseHasRows(Connection& connection, DatabaseKind kind)
{
    if (!hasSchema(connection))
        return false;
    const QStringList present = connection.tables();
    for (const TableDef& table : tablesOf(kind)) {
        // Tables without a key are passed over, and a table of the schema that is absent counts as
        // having no rows.
        if (!table.hasKey || !present.contains(table.name, Qt::CaseInsensitive))
            continue;
        if (connection.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table.name))
                .toLongLong() > 0)
            return true;
    }
    return false;
}

// The source is checked in full before the target is touched. A difference found by the final
// check is not thrown but shows in complete(), so a caller has to test the result even when no
// exception arrives.
CopyResult CopyDatabase(Connection& from, Connection& to, DatabaseKind kind, CopyCommit commit)
{
    const QString sourceSide = QStringLiteral("Zdrojová databáze");
    const QString targetSide = QStringLiteral("Cílová databáze");
    requireProgramVersion(from, kind, sourceSide);
    const QList<TableDef>& tables = tablesOf(kind);
    for (const TableDef& table : tables)
        requireColumns(from, table, copiedColumns(table), sourceSide);

    // Taken before the schema is looked at, so that two copies cannot both find a server database
    // empty and start building it. As it is declared ahead of the transaction, it is released
    // after the transaction has ended.
    const CopyTargetLock targetLock(to);
    if (!hasSchema(to)) {
        // A new target: the schema is built whole or not at all, then filled.
        prepareServerDatabase(to);
        if (kind == DatabaseKind::Firm)
            createFirmSchema(to);
        else
            createGlobalSchema(to);
    } else {
        requireProgramVersion(to, kind, targetSide);
        for (const TableDef& table : tables)
            requireColumns(to, table, copiedColumns(table), targetSide);
    }

    WorkingScope working(QStringLiteral("Kopíruji databázi..."), true);
    // A request left over from an earlier operation would otherwise stop this copy after its first
    // batch.
    app().cancelRequested = false;
    CopyResult result;
    {
        Transaction transaction(to);
        int index = 0;
        for (const TableDef& table : tables) {
            ++index;
            working.setText(QStringLiteral("Kopíruji tabulku %1 (%2 z %3)...")
                                .arg(table.name)
                                .arg(index)
                                .arg(tables.size()));
            // A fresh, changeable list for each table, because widening updates the sizes in it.
            QList<CopiedColumn> columns = copiedColumns(table);
            // The old rows go in the same transaction. With Batches their removal becomes
            // permanent at the next commit, so a copy that stops later does not bring them back.
            to.execute(QStringLiteral("DELETE FROM %1").arg(table.name));
            QCryptographicHash hash(QCryptographicHash::Sha256);
            TableComparison compared;
            compared.source.table = table.name;
            readTable(from, table, columns, [&](const Dataset& ds) {
                for (int row = 0; row < ds.storageRowCount(); ++row) {
                    for (int c = 0; c < columns.size(); ++c)
                        addToHash(hash, cellAt(ds, row, c, columns[c].kind), columns[c].kind);
                }
                // Has to come before the write, since the server would refuse the longer texts of
                // this very batch.
                widenForLongTexts(to, table, columns, ds, result.widened);
                if (to.isServer())
                    copyRows(to, table, columns, ds);
                else
                    insertRows(to, table, columns, ds);
                compared.source.rows += ds.storageRowCount();
                // Committing comes before the cancel test, so with Batches the batch just written
                // is kept when the user cancels.
                if (commit == CopyCommit::Batches)
                    transaction.commitAndContinue();
                if (cancelRequested()) {
                    result.cancelled = true;
                    return false;
                }
                return true;
            });
            compared.source.checksum = hexOf(hash);
            // Also runs for a table cut short by a cancel, whose rows already committed under
            // Batches need a matching sequence. The break follows only afterwards, which leaves
            // that table out of the result.
            moveSequence(to, table);
            if (result.cancelled)
                break;
            result.tables << compared;
        }
        if (result.cancelled && commit == CopyCommit::Whole)
            return result; // the transaction rolls back: the target keeps its rows
        const auto check = [&] {
            working.setText(QStringLiteral("Kontroluji kopii..."));
            for (TableComparison& compared : result.tables) {
                const auto table =
                    std::find_if(tables.begin(), tables.end(), [&](const TableDef& t) {
                        return t.name == compared.source.table;
                    });
                // The name was taken from this same list, so the search finds its entry. Reading
                // through `to` also sees rows not yet committed, which lets a Whole copy be
                // checked before its commit.
                compared.target = tableChecksum(to, *table);
            }
        };
        if (commit == CopyCommit::Whole) {
            // Checked before it is committed: a copy that differs is not kept.
            check();
            // Leaving without a commit rolls the target back; the caller still gets both checksums
            // of each table and can tell which one differs.
            if (!result.complete())
                return result;
            transaction.commit();
            return result;
        }
        // Commits what followed the last batch, such as sequence moves and the emptying of tables
        // that have no source rows. After a cancel the finished tables are still compared.
        transaction.commit();
        check();
    }
    return result;
}

bool EnsureServerDatabase(const QString& connectionString)
{
    char* error = nullptr;
    // libpq allocates the option array, and the deleter hands it back to PQconninfoFree on each
    // way out, including the throws below.
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
        PQconninfoParse(connectionString.toUtf8().constData(), &error), PQconninfoFree);
    if (!options) {
        // The text is copied before libpq's buffer is freed on the next line.
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw DbError(QStringLiteral("Adresu databáze na serveru nelze přečíst: %1").arg(reason));
    }
    QString database;
    QStringList maintenance;
    // The array ends with an entry whose keyword is null. Options the string did not set have a
    // null value and are skipped, so the server connection applies its own defaults to them.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString keyword = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        // The database name is taken out and the remaining options are kept, so the connection to
        // "postgres" uses the same host and login.
        if (keyword == QLatin1String("dbname"))
            database = value;
        else
            maintenance << keyword + QLatin1Char('=') + quotedConnectionValue(value);
    }
    if (database.isEmpty())
        throw DbError(QStringLiteral("V adrese databáze na serveru chybí název databáze."));
    maintenance << QStringLiteral("dbname=postgres");

    Connection admin;
    admin.openServer(maintenance.join(QLatin1Char(' ')));
    // The name is compared exactly, including case, which agrees with the quoted name used to
    // create it.
    if (admin
            .scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :Nazev"),
                    {{QStringLiteral("Nazev"), database}})
            .toLongLong() > 0)
        return false;
    // An identifier cannot be passed as a parameter, so the name is quoted into the text.
    // PostgreSQL accepts an encoding and locale that differ from the template's only with
    // template0.
    admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                 "LOCALE_PROVIDER icu ICU_LOCALE 'cs-CZ' LC_COLLATE 'C.UTF-8' "
                                 "LC_CTYPE 'C.UTF-8'")
                      .arg(quotedIdentifier(database)));
    return true;
}
