#include "import/CompoundFile.h"

#include "import/ImportSource.h"

#include <cstring>

namespace {

constexpr quint32 kNoSector = 0xFFFFFFFF; // a free sector; no entry in the directory tree
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastRegular = 0xFFFFFFFA; // above: markers, not sector numbers
constexpr int kHeaderDifat = 109;

quint16 u16(const char* p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 u32(const char* p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 |
           quint32(uchar(p[3])) << 24;
}

quint64 u64(const char* p)
{
    return quint64(u32(p)) | quint64(u32(p + 4)) << 32;
}

} // namespace

CompoundFile::CompoundFile(const char* data, qint64 size, const QString& fileName)
    : m_data(data), m_size(size), m_fileName(fileName)
{
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (size < 512 || std::memcmp(data, signature, 8) != 0)
        damaged(QStringLiteral("hlavička souboru OLE2 je neplatná"));
    m_shift = u16(data + 0x1E);
    m_miniShift = u16(data + 0x20);
    if (u16(data + 0x1C) != 0xFFFE || m_shift < 7 || m_shift > 16 || m_miniShift < 2 ||
        m_miniShift > m_shift)
        damaged(QStringLiteral("hlavička souboru OLE2 je neplatná"));
    m_version3 = u16(data + 0x1A) < 4;
    m_miniCutoff = u32(data + 0x38);
    const qint64 sectorSize = qint64(1) << m_shift;
    // The header fills sector -1; sector n starts at (n + 1) * sectorSize.
    m_sectors = quint32(std::min<qint64>((size + sectorSize - 1) / sectorSize - 1, kLastRegular));
    readFat();
    readDirectory();
}

void CompoundFile::damaged(const QString& part) const
{
    throw ImportError(QStringLiteral("Sešit %1 je poškozený: %2.").arg(m_fileName, part));
}

void CompoundFile::readFat()
{
    const quint32 fatSectors = u32(m_data + 0x2C);
    if (fatSectors > m_sectors)
        damaged(QStringLiteral("tabulka sektorů (FAT) je větší než soubor"));
    const qint64 sectorSize = qint64(1) << m_shift;
    const quint32 perSector = quint32(sectorSize / 4);

    // The sectors of the FAT: 109 numbers in the header, the rest in DIFAT sectors,
    // each of them ending with the number of the next one.
    std::vector<quint32> list;
    list.reserve(fatSectors);
    for (int i = 0; i < kHeaderDifat && list.size() < fatSectors; ++i) {
        const quint32 s = u32(m_data + 0x4C + 4 * i);
        if (s <= kLastRegular)
            list.push_back(s);
    }
    quint32 difat = u32(m_data + 0x44);
    std::vector<bool> seen(m_sectors, false);
    while (list.size() < fatSectors && difat <= kLastRegular) {
        if (difat >= m_sectors)
            damaged(QStringLiteral("řetěz sektorů tabulky DIFAT vede mimo soubor"));
        if (seen[difat])
            damaged(QStringLiteral("řetěz sektorů tabulky DIFAT se zacyklil"));
        seen[difat] = true;
        const qint64 at = (qint64(difat) + 1) * sectorSize;
        if (at + sectorSize > m_size)
            damaged(QStringLiteral("tabulka DIFAT sahá za konec souboru (soubor je useknutý)"));
        for (quint32 i = 0; i + 1 < perSector && list.size() < fatSectors; ++i) {
            const quint32 s = u32(m_data + at + 4 * i);
            if (s <= kLastRegular)
                list.push_back(s);
        }
        difat = u32(m_data + at + sectorSize - 4);
    }

    m_fat.reserve(size_t(list.size()) * perSector);
    for (const quint32 s : list) {
        const qint64 at = (qint64(s) + 1) * sectorSize;
        if (s >= m_sectors || at + sectorSize > m_size)
            damaged(QStringLiteral("tabulka sektorů (FAT) sahá za konec souboru (soubor je "
                                   "useknutý)"));
        for (quint32 i = 0; i < perSector; ++i)
            m_fat.push_back(u32(m_data + at + 4 * i));
    }
}

std::vector<quint32> CompoundFile::chain(const std::vector<quint32>& table, quint32 start,
                                         quint64 maxLength, const QString& what) const
{
    std::vector<quint32> sectors;
    std::vector<bool> seen(table.size(), false);
    quint32 s = start;
    while (s != kEndOfChain && sectors.size() < maxLength) {
        if (s > kLastRegular || s >= table.size())
            damaged(QStringLiteral("řetěz sektorů %1 vede mimo tabulku sektorů").arg(what));
        if (seen[s])
            damaged(QStringLiteral("řetěz sektorů %1 se zacyklil").arg(what));
        seen[s] = true;
        sectors.push_back(s);
        s = table[s];
    }
    return sectors;
}

QByteArray CompoundFile::gather(const std::vector<quint32>& sectors, quint64 size,
                                const QString& what) const
{
    const qint64 sectorSize = qint64(1) << m_shift;
    const quint64 available = quint64(sectors.size()) * quint64(sectorSize);
    if (size > available) // a chain shorter than the size: the stream is what the chain holds
        size = available;
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    for (size_t i = 0; i < sectors.size() && quint64(i) * quint64(sectorSize) < size; ++i) {
        const qint64 at = (qint64(sectors[i]) + 1) * sectorSize;
        const qint64 n = qint64(std::min<quint64>(quint64(sectorSize), size - i * sectorSize));
        if (sectors[i] >= m_sectors || at + n > m_size)
            damaged(QStringLiteral("%1 sahá za konec souboru (soubor je useknutý)").arg(what));
        std::memcpy(out.data() + qsizetype(i) * sectorSize, m_data + at, size_t(n));
    }
    return out;
}

void CompoundFile::readDirectory()
{
    const QString what = QStringLiteral("adresáře");
    const std::vector<quint32> sectors = chain(m_fat, u32(m_data + 0x30), m_fat.size(), what);
    const QByteArray dir =
        gather(sectors, quint64(sectors.size()) << m_shift, QStringLiteral("adresář souboru OLE2"));
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const char* e = dir.constData() + at;
        Entry entry;
        const int nameBytes = std::min<int>(u16(e + 0x40), 64);
        for (int i = 0; i + 1 < nameBytes; i += 2) {
            const QChar c(u16(e + i));
            if (c.isNull())
                break;
            entry.name.append(c);
        }
        entry.type = quint8(e[0x42]);
        entry.left = u32(e + 0x44);
        entry.right = u32(e + 0x48);
        entry.child = u32(e + 0x4C);
        entry.start = u32(e + 0x74);
        entry.size = m_version3 ? u32(e + 0x78) : u64(e + 0x78);
        m_entries.push_back(entry);
    }
    if (m_entries.empty() || m_entries[0].type != 5)
        damaged(QStringLiteral("adresář souboru OLE2 nemá kořenovou položku"));

    // The root storage's members: a tree through the left and right siblings,
    // starting at the root's child.
    std::vector<bool> seen(m_entries.size(), false);
    std::vector<quint32> pending{m_entries[0].child};
    while (!pending.empty()) {
        const quint32 id = pending.back();
        pending.pop_back();
        if (id == kNoSector)
            continue;
        if (id >= m_entries.size() || id == 0)
            damaged(QStringLiteral("adresář souboru OLE2 odkazuje na položku, která v něm není"));
        if (seen[id])
            damaged(QStringLiteral("adresář souboru OLE2 se zacyklil"));
        seen[id] = true;
        if (m_entries[id].type == 2)
            m_rootStreams.push_back(id);
        pending.push_back(m_entries[id].right);
        pending.push_back(m_entries[id].left);
    }
    std::sort(m_rootStreams.begin(), m_rootStreams.end());
}

QStringList CompoundFile::streams() const
{
    QStringList names;
    for (const quint32 id : m_rootStreams)
        names.append(m_entries[id].name);
    return names;
}

std::optional<QByteArray> CompoundFile::read(const QString& name) const
{
    const Entry* entry = nullptr;
    for (const quint32 id : m_rootStreams) {
        if (m_entries[id].name.compare(name, Qt::CaseInsensitive) == 0) {
            entry = &m_entries[id];
            break;
        }
    }
    if (!entry)
        return std::nullopt;
    const QString what = QStringLiteral("proudu %1").arg(entry->name);
    const QString stream = QStringLiteral("proud %1").arg(entry->name);
    const quint64 fileBound = quint64(m_sectors) << m_shift;
    if (entry->size > fileBound)
        damaged(QStringLiteral("velikost proudu %1 přesahuje velikost souboru").arg(entry->name));
    const qint64 sectorSize = qint64(1) << m_shift;
    if (entry->size >= m_miniCutoff) {
        const quint64 count = (entry->size + quint64(sectorSize) - 1) >> m_shift;
        return gather(chain(m_fat, entry->start, count, what), entry->size, stream);
    }

    // A short stream: mini sectors inside the mini stream (the root entry's chain).
    const Entry& root = m_entries[0];
    if (root.size > fileBound)
        damaged(QStringLiteral("velikost mini proudu přesahuje velikost souboru"));
    const QByteArray mini =
        gather(chain(m_fat, root.start, (root.size + quint64(sectorSize) - 1) >> m_shift,
                     QStringLiteral("mini proudu")),
               root.size, QStringLiteral("mini proud"));
    // The mini FAT's chain to its end: some writers leave its sector count in the
    // header 0.
    const std::vector<quint32> miniFatChain =
        chain(m_fat, u32(m_data + 0x3C), m_fat.size(), QStringLiteral("mini tabulky sektorů"));
    const QByteArray miniFatBytes = gather(miniFatChain, quint64(miniFatChain.size()) << m_shift,
                                           QStringLiteral("mini tabulka sektorů"));
    std::vector<quint32> miniFat(size_t(miniFatBytes.size() / 4));
    for (size_t i = 0; i < miniFat.size(); ++i)
        miniFat[i] = u32(miniFatBytes.constData() + 4 * i);

    const qint64 miniSize = qint64(1) << m_miniShift;
    const quint64 count = (entry->size + quint64(miniSize) - 1) >> m_miniShift;
    const std::vector<quint32> sectors = chain(miniFat, entry->start, count, what);
    const quint64 size = std::min<quint64>(entry->size, quint64(sectors.size()) << m_miniShift);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    for (size_t i = 0; i < sectors.size() && quint64(i) * quint64(miniSize) < size; ++i) {
        const qint64 at = qint64(sectors[i]) * miniSize;
        const qint64 n = qint64(std::min<quint64>(quint64(miniSize), size - i * miniSize));
        if (at + n > mini.size())
            damaged(QStringLiteral("%1 sahá za konec mini proudu").arg(stream));
        std::memcpy(out.data() + qsizetype(i) * miniSize, mini.constData() + at, size_t(n));
    }
    return out;
}
