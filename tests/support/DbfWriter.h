/*
 * Builds a dBase III table and its memo file as byte arrays in memory. addRecord turns each row
 * into fixed-width bytes at once and appends its memo texts to the memo bytes. table() and memo()
 * add the headers to what has been added so far and change nothing in the writer, so they belong
 * after the last record.
 */
#pragma once

#include <QByteArray>
#include <QList>

#include <cstring>

// Writes small dBase III tables (with a .dbt memo file) for tests and benchmarks.
struct DbfFieldDef {
    QByteArray name; // at most 10 characters
    char type;       // C, N, D, L or M
    // For a memo field this must be 10, the width addRecord writes whatever stands here.
    int length;
    int decimals = 0;
};

class DbfWriter {
public:
    DbfWriter(QList<DbfFieldDef> fields, unsigned char languageByte = 0)
        : m_fields(std::move(fields)), m_language(languageByte)
    {
        // Block 0 is kept for the memo header, so the first text lands in block 1.
        m_memo = QByteArray(512, '\0');
    }

    // Values as the file stores them (texts in the table's code page); a memo
    // field takes its text, stored in the memo file. `deleted` marks the record.
    void addRecord(const QList<QByteArray>& values, bool deleted = false)
    {
        QByteArray record(1, deleted ? '*' : ' ');
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            const DbfFieldDef& f = m_fields[i];
            // A value missing at the end of the list comes out empty and is stored as blanks.
            QByteArray v = values.value(i);
            if (f.type == 'M') {
                if (v.isEmpty()) {
                    v = QByteArray(10, ' ');
                } else {
                    const qint64 block = m_memo.size() / 512;
                    QByteArray text = v + "\x1A\x1A";
                    // Pads to whole 512-byte blocks: a first text of 600 bytes is 602 with its end
                    // marks, gets 422 zeros and fills blocks 1 and 2, so the next starts at block
                    // 3.
                    text.append(QByteArray((512 - text.size() % 512) % 512, '\0'));
                    m_memo.append(text);
                    v = QByteArray::number(block).rightJustified(10, ' ');
                }
            } else if (f.type == 'N') {
                // Too long a value is cut, since one wrong width would shift all later fields and
                // records.
                v = v.rightJustified(f.length, ' ', true);
            } else {
                v = v.leftJustified(f.length, ' ', true);
            }
            record.append(v);
        }
        m_records.append(record);
        ++m_count;
    }

    bool hasMemo() const
    {
        for (const DbfFieldDef& f : m_fields) {
            if (f.type == 'M')
                return true;
        }
        return false;
    }

    QByteArray table() const
    {
        int recordLength = 1;
        for (const DbfFieldDef& f : m_fields)
            recordLength += f.length;
        const int headerLength = 32 + 32 * int(m_fields.size()) + 1;
        QByteArray header(32, '\0');
        header[0] = char(hasMemo() ? 0x83 : 0x03);
        header[1] = 124; // 2024-01-31
        header[2] = 1;
        header[3] = 31;
        putLe(header, 4, quint32(m_count), 4);
        putLe(header, 8, quint32(headerLength), 2);
        putLe(header, 10, quint32(recordLength), 2);
        header[29] = char(m_language);
        for (const DbfFieldDef& f : m_fields) {
            QByteArray d(32, '\0');
            std::memcpy(d.data(), f.name.constData(),
                        size_t(std::min<qsizetype>(f.name.size(), 10)));
            d[11] = f.type;
            d[16] = char(f.length);
            d[17] = char(f.decimals);
            header.append(d);
        }
        header.append('\x0D');
        return header + m_records + QByteArray(1, '\x1A');
    }

    QByteArray memo() const
    {
        QByteArray memo = m_memo;
        // The header names the next free block, which is the number of blocks so far.
        putLe(memo, 0, quint32(memo.size() / 512), 4);
        return memo;
    }

private:
    static void putLe(QByteArray& bytes, int at, quint32 value, int size)
    {
        // Lowest byte first: 300 in two bytes becomes 0x2C, 0x01.
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    }

    QList<DbfFieldDef> m_fields;
    unsigned char m_language;
    QByteArray m_records;
    QByteArray m_memo;
    int m_count = 0;
};
