#include "store/ChangeStamps.h"

#include "store/AppState.h"
#include "store/OleDate.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace {

RememberedStamps g_stamps;

QString codeOf(const QString& table)
{
    const QString t = table.toUpper();
    if (t == QLatin1String("ADRESAR"))
        return QStringLiteral("01");
    if (t == QLatin1String("ZASOBY"))
        return QStringLiteral("02");
    if (t == QLatin1String("SKUPINY"))
        return QStringLiteral("03");
    return QString();
}

double* rememberedOf(const QString& table)
{
    const QString code = codeOf(table);
    if (code == QLatin1String("01"))
        return &g_stamps.address;
    if (code == QLatin1String("02"))
        return &g_stamps.item;
    if (code == QLatin1String("03"))
        return &g_stamps.group;
    return nullptr;
}

bool writeStampFile(const QString& path, double value)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const quint64 le = qToLittleEndian(bits);
    return f.write(reinterpret_cast<const char*>(&le), 8) == 8;
}

} // namespace

RememberedStamps& rememberedStamps()
{
    return g_stamps;
}

QString changeStampPath(const QString& table)
{
    const QString code = codeOf(table);
    if (code.isEmpty())
        return QString();
    return app().lockFolder + code + app().currentFirm + QStringLiteral(".tsf");
}

void WriteChangeStamp(const QString& table)
{
    if (app().stampsSuspended)
        return;
    const QString path = changeStampPath(table);
    if (path.isEmpty())
        return;
    const double now = oleNow();
    writeStampFile(path, now);
    *rememberedOf(table) = now;
}

double ReadChangeStamp(const QString& table)
{
    const QString path = changeStampPath(table);
    const double now = oleNow();
    if (path.isEmpty())
        return now;
    QFile f(path);
    if (!f.exists()) {
        writeStampFile(path, now);
        return now;
    }
    if (!f.open(QIODevice::ReadOnly))
        return now;
    const QByteArray bytes = f.read(8);
    if (bytes.size() != 8)
        return now;
    quint64 le;
    std::memcpy(&le, bytes.constData(), 8);
    const quint64 bits = qFromLittleEndian(le);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void ResetChangeStamps()
{
    for (const char* table : {"ADRESAR", "ZASOBY", "SKUPINY"})
        QFile::remove(changeStampPath(QString::fromLatin1(table)));
}

bool stampIsNewer(const QString& table)
{
    double* remembered = rememberedOf(table);
    if (!remembered)
        return false;
    const double onDisk = ReadChangeStamp(table);
    if (onDisk > *remembered) {
        *remembered = onDisk;
        return true;
    }
    return false;
}

StampsSuspension::StampsSuspension(QStringList tables) : m_tables(std::move(tables))
{
    for (const QString& table : m_tables)
        WriteChangeStamp(table);
    app().stampsSuspended = true;
}

StampsSuspension::~StampsSuspension()
{
    app().stampsSuspended = false;
    for (const QString& table : m_tables)
        WriteChangeStamp(table);
}
