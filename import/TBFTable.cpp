/*
 * Holds the requested columns of one ".dat" table in memory and gives a cursor over its records.
 * open() fills one typed vector per column, all of them m_rows long. m_order lists record numbers
 * in the current order and m_position is a place in that list, not a record number; record()
 * translates one into the other for the value getters. setIndex() sorts m_order and seek()
 * searches it by halving, so seek() needs setIndex() first, and both must build and compare keys
 * alike.
 */
#include "import/TBFTable.h"

#include "import/DbfSource.h"
#include "import/ImportSource.h"
#include "store/Paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace {

QString kindText(MoneyFieldKind kind)
{
    switch (kind) {
    case MoneyFieldKind::Number:
        return QStringLiteral("číslo");
    case MoneyFieldKind::Date:
        return QStringLiteral("datum");
    case MoneyFieldKind::Text:
        break;
    }
    return QStringLiteral("text");
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString numberText(double d)
{
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 reads "0.3". Loading and seek() share this
    // form, which lets the number 42 find the text "42".
    return QString::number(d, 'g', 15);
}

// The form in which a text key is compared.
QString textKey(const QString& text)
{
    // setIndex() sorts by this form and seek() searches by it; a change made for only one of them
    // would break the search.
    QString key = text.trimmed();
    return key.toUpper();
}

} // namespace

QString TBFTable::fieldKey(const QString& name)
{
    QString key;
    key.reserve(name.size());
    // "Druh dokl." and "DRUH_DOKL_" both come out as "DRUHDOKL".
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            key.append(c.toUpper());
    return key;
}

int TBFTable::fail(const QString& error)
{
    // Drops the columns filled so far, so a failed open() leaves an empty, closed table. close()
    // does not touch m_error.
    close();
    m_error = error;
    return Failed;
}

int TBFTable::open(const QString& path, const QList<MoneyField>& fields)
{
    close();
    m_error.clear();
    m_path = resolvePathCase(path + QStringLiteral(".dat"));
    const QString fileName = QFileInfo(m_path).fileName();
    if (!QFileInfo(m_path).isFile())
        return fail(QStringLiteral("Soubor %1 neexistuje.").arg(fileName));
    try {
        std::unique_ptr<ImportSource> source = openDbfSource(m_path);
        const QString table = source->tables().value(0);
        const QStringList columns = source->columns(table);

        // Each field asked for: the file's column with the same name, else the
        // only one with the same key.
        std::vector<int> sourceIndex;
        for (const MoneyField& f : fields) {
            const QString name = QString::fromUtf8(f.name);
            int found = -1;
            for (int i = 0; i < columns.size() && found < 0; ++i)
                if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                    found = i;
            // The looser match runs only when no name matched directly, so a similar second column
            // does not make a direct match ambiguous.
            if (found < 0) {
                const QString key = fieldKey(name);
                for (int i = 0; i < columns.size(); ++i) {
                    if (fieldKey(columns[i]) != key)
                        continue;
                    // With columns "A_B" and "AB", a request for "A B" fits both keys and is
                    // refused rather than guessed.
                    if (found >= 0)
                        return fail(
                            QStringLiteral("Tabulka %1 má více polí, která odpovídají poli \"%2\".")
                                .arg(fileName, name));
                    found = i;
                }
            }
            if (found < 0)
                return fail(QStringLiteral("Tabulka %1 nemá pole \"%2\".").arg(fileName, name));
            // sourceIndex and m_columns grow together: entry i of one is the file column that
            // fills entry i of the other.
            sourceIndex.push_back(found);
            Column column;
            column.name = name;
            column.kind = f.kind;
            m_byName.insert(name, int(m_columns.size()));
            m_columns.push_back(std::move(column));
        }

        std::unique_ptr<ImportRowReader> rows = source->readRows(table);
        const qint64 hint = rows->rowCountHint();
        for (Column& c : m_columns) {
            if (hint > 0) {
                if (c.kind == MoneyFieldKind::Text)
                    c.texts.reserve(size_t(hint));
                else if (c.kind == MoneyFieldKind::Number)
                    c.numbers.reserve(size_t(hint));
                else
                    c.dates.reserve(size_t(hint));
            }
        }
        while (rows->next()) {
            for (size_t i = 0; i < m_columns.size(); ++i) {
                Column& c = m_columns[i];
                const QVariant v = rows->value(sourceIndex[i]);
                const int type = v.typeId();
                bool fits = true;
                // Each branch that accepts a value appends exactly one, empties included (empty
                // text, 0 or an invalid date), so record r is element r in every column.
                switch (c.kind) {
                case MoneyFieldKind::Text:
                    if (type == QMetaType::UnknownType)
                        c.texts.emplace_back();
                    else if (type == QMetaType::QString)
                        c.texts.push_back(v.toString());
                    else if (isNumber(v))
                        c.texts.push_back(numberText(v.toDouble()));
                    else
                        fits = false;
                    break;
                case MoneyFieldKind::Number:
                    if (type == QMetaType::UnknownType)
                        c.numbers.push_back(0);
                    else if (isNumber(v))
                        c.numbers.push_back(v.toDouble());
                    else
                        fits = false;
                    break;
                case MoneyFieldKind::Date:
                    if (type == QMetaType::UnknownType)
                        c.dates.emplace_back();
                    else if (type == QMetaType::QDate)
                        c.dates.push_back(v.toDate());
                    else if (type == QMetaType::QDateTime)
                        c.dates.push_back(v.toDateTime().date());
                    else if (isNumber(v) && v.toDouble() == 0)
                        c.dates.emplace_back();
                    else
                        fits = false;
                    break;
                }
                // m_rows counts finished records, hence + 1 for the number of this one. The
                // columns may be of uneven length here, and fail() clears them.
                if (!fits)
                    return fail(QStringLiteral("Pole \"%1\" tabulky %2 má být %3 (záznam č. %4).")
                                    .arg(c.name, fileName, kindText(c.kind))
                                    .arg(m_rows + 1));
            }
            ++m_rows;
        }
    } catch (const ImportError& e) {
        return fail(e.message());
    }
    m_order.resize(m_rows);
    for (size_t r = 0; r < m_rows; ++r)
        m_order[r] = int(r);
    m_position = 0;
    m_open = true;
    return Opened;
}

void TBFTable::close()
{
    m_open = false;
    m_rows = 0;
    m_columns.clear();
    m_byName.clear();
    m_order.clear();
    m_indexFields.clear();
    m_position = 0;
}

void TBFTable::first()
{
    m_position = 0;
}

int TBFTable::next()
{
    // The position stops one past the last record: from the first of 3 records, the third call
    // gives position 3 and PastEnd, and further calls change nothing.
    if (m_position < m_order.size())
        ++m_position;
    return eof() ? PastEnd : 0;
}

namespace {

// One value of a key: a number or a text in its compared form.
struct KeyPart {
    bool number = false;
    double value = 0;
    QString text;
};

int compareParts(const KeyPart& a, const KeyPart& b)
{
    // Only a is asked for its kind, so both parts must belong to the same index field.
    if (a.number)
        return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    // Texts order by character code, not by Czech collation; the search only needs the same order
    // as the sort.
    return a.text.compare(b.text);
}

} // namespace

int TBFTable::setIndex(const QString& name)
{
    if (!m_open)
        return Failed;
    std::vector<int> fields;
    // "Sklad+Cislo" sorts by Sklad first and by Cislo among equals. Nothing is changed until every
    // part is found, so a failure keeps the previous index and position.
    for (const QString& part : name.split(QLatin1Char('+'))) {
        int found = -1;
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].name.compare(part.trimmed(), Qt::CaseInsensitive) == 0)
                found = int(i);
        if (found < 0)
            return Failed;
        fields.push_back(found);
    }
    m_indexFields = fields;
    // Back to file order before sorting; otherwise records with equal keys would keep the order of
    // the previous index.
    for (size_t r = 0; r < m_rows; ++r)
        m_order[r] = int(r);
    // The keys of every record, worked out once.
    std::vector<std::vector<KeyPart>> keys(m_rows);
    for (size_t r = 0; r < m_rows; ++r) {
        keys[r].reserve(fields.size());
        for (const int f : fields) {
            const Column& c = m_columns[size_t(f)];
            KeyPart k;
            switch (c.kind) {
            case MoneyFieldKind::Number:
                k.number = true;
                k.value = c.numbers[r];
                break;
            case MoneyFieldKind::Date:
                k.number = true;
                // A missing date counts as 0 and so sorts ahead of present-day dates, whose day
                // numbers are near 2.46 million.
                k.value = c.dates[r].isValid() ? double(c.dates[r].toJulianDay()) : 0;
                break;
            case MoneyFieldKind::Text:
                k.text = textKey(c.texts[r]);
                break;
            }
            keys[r].push_back(std::move(k));
        }
    }
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const int c = compareParts(keys[size_t(a)][i], keys[size_t(b)][i]);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    m_position = 0;
    return IndexSet;
}

int TBFTable::seek(const QVariantList& values)
{
    // A key must give a value for each index field. Here and on an unusable value below, the
    // position stays where it was.
    if (!m_open || m_indexFields.empty() || values.size() != qsizetype(m_indexFields.size()))
        return 0;
    // The sought key in the form of each index field.
    std::vector<KeyPart> sought;
    for (size_t i = 0; i < m_indexFields.size(); ++i) {
        const Column& c = m_columns[size_t(m_indexFields[i])];
        const QVariant& v = values[qsizetype(i)];
        KeyPart k;
        if (c.kind == MoneyFieldKind::Text) {
            k.text = textKey(isNumber(v) ? numberText(v.toDouble()) : v.toString());
        } else {
            k.number = true;
            if (v.typeId() == QMetaType::QDate) {
                k.value = double(v.toDate().toJulianDay());
            } else {
                bool ok = isNumber(v);
                // A text may stand for a number: " 42 " is sought as 42.
                k.value = ok ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
                if (!ok)
                    return 0; // a text that is no number finds no number
            }
        }
        sought.push_back(std::move(k));
    }
    // Rebuilds a record's key in the form setIndex() sorted by. The keys are not stored, and
    // halving looks at few of them, about 10 in 1000 records.
    const auto keyOf = [&](int record, size_t i) {
        const Column& c = m_columns[size_t(m_indexFields[i])];
        KeyPart k;
        if (c.kind == MoneyFieldKind::Text) {
            k.text = textKey(c.texts[size_t(record)]);
        } else {
            k.number = true;
            k.value = c.kind == MoneyFieldKind::Number
                          ? c.numbers[size_t(record)]
                          : (c.dates[size_t(record)].isValid()
                                 ? double(c.dates[size_t(record)].toJulianDay())
                                 : 0);
        }
        return k;
    };
    const auto compareRecord = [&](int record) {
        for (size_t i = 0; i < sought.size(); ++i) {
            const int c = compareParts(keyOf(record, i), sought[i]);
            if (c != 0)
                return c;
        }
        return 0;
    };
    // Finds the first record not below the sought key. With keys 3, 5, 5, 9, seeking 5 stops at
    // position 1 and is found; 7 stops at 3 and 10 at 4, which is the end.
    const auto it = std::partition_point(m_order.begin(), m_order.end(),
                                         [&](int record) { return compareRecord(record) < 0; });
    m_position = size_t(it - m_order.begin());
    // eof() goes first because m_order has no element at the end position.
    return !eof() && compareRecord(m_order[m_position]) == 0 ? Found : 0;
}

size_t TBFTable::record() const
{
    if (eof())
        throw ImportError(QStringLiteral("Tabulka %1 nestojí na žádném záznamu.")
                              .arg(QFileInfo(m_path).fileName()));
    return size_t(m_order[m_position]);
}

int TBFTable::requireField(const QString& name) const
{
    // Turns the -1 of field() into an error naming the field before it can be used as a column
    // index.
    const int f = field(name);
    if (f < 0)
        throw ImportError(QStringLiteral("Pole \"%1\" tabulky %2 nebylo otevřeno.")
                              .arg(name, QFileInfo(m_path).fileName()));
    return f;
}

QString TBFTable::text(int field) const
{
    // at() throws std::out_of_range for a number that is no column, -1 included, since the cast
    // makes it huge.
    const Column& c = m_columns.at(size_t(field));
    const size_t r = record();
    switch (c.kind) {
    case MoneyFieldKind::Text:
        return c.texts[r];
    case MoneyFieldKind::Number:
        return numberText(c.numbers[r]);
    case MoneyFieldKind::Date:
        return c.dates[r].isValid() ? c.dates[r].toString(Qt::ISODate) : QString();
    }
    return QString();
}

double TBFTable::number(int field) const
{
    const Column& c = m_columns.at(size_t(field));
    const size_t r = record();
    switch (c.kind) {
    case MoneyFieldKind::Number:
        return c.numbers[r];
    case MoneyFieldKind::Date:
        return c.dates[r].isValid() ? double(c.dates[r].toJulianDay()) : 0;
    case MoneyFieldKind::Text:
        return c.texts[r].trimmed().toDouble();
    }
    return 0;
}

QDate TBFTable::date(int field) const
{
    const Column& c = m_columns.at(size_t(field));
    return c.kind == MoneyFieldKind::Date ? c.dates[record()] : QDate();
}

QVariant TBFTable::value(const QString& name) const
{
    const int f = requireField(name);
    switch (m_columns[size_t(f)].kind) {
    case MoneyFieldKind::Number:
        return number(f);
    case MoneyFieldKind::Date:
        // A missing date gives a QVariant that is itself valid and holds an invalid QDate.
        return date(f);
    case MoneyFieldKind::Text:
        break;
    }
    return text(f);
}
