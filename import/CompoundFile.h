#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A compound file (OLE2 "structured storage"): a small file system of sectors
// inside one file, in which Excel 97-2003 keeps its workbook stream. The header
// lists the sectors of the allocation table (FAT, the first 109 in the header,
// the rest through the DIFAT chain); the FAT links the sectors of each stream
// into a chain; the directory (a chain too) names the streams; streams shorter
// than the cut-off (4096 bytes) live in 64-byte mini sectors of the mini stream,
// linked by the mini FAT.
// Every sector number, chain and size is checked against the file: a damaged
// file is an ImportError whose Czech sentence names the part that cannot be read
// (the header, the FAT, a chain that loops or leaves the file, the directory, a
// stream cut short). Memory stays bounded by the file's size.
class CompoundFile {
public:
    // Reads the header, the FAT and the directory of `size` bytes at `data`,
    // which must stay valid while this object is used. `fileName` names the file
    // in messages.
    CompoundFile(const char* data, qint64 size, const QString& fileName);

    // The names of the streams in the root storage, in directory order.
    QStringList streams() const;

    // The stream `name` of the root storage (letter case ignored) whole, or none
    // when the root storage has no such stream.
    std::optional<QByteArray> read(const QString& name) const;

private:
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 left = 0;
        quint32 right = 0;
        quint32 child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    [[noreturn]] void damaged(const QString& part) const;
    std::vector<quint32> chain(const std::vector<quint32>& table, quint32 start, quint64 maxLength,
                               const QString& what) const;
    QByteArray gather(const std::vector<quint32>& sectors, quint64 size, const QString& what) const;
    void readFat();
    void readDirectory();

    const char* m_data;
    qint64 m_size;
    QString m_fileName;
    int m_shift = 9;
    int m_miniShift = 6;
    bool m_version3 = true;
    quint32 m_sectors = 0; // sectors that start inside the file
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<Entry> m_entries;
    std::vector<quint32> m_rootStreams; // indexes into m_entries
};
