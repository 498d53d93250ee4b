#pragma once

#include "import/ImportSource.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace fuzz {

// A file of this process in memory-backed /dev/shm (or /tmp) named `name`.
inline QString scratchPath(const QString& name)
{
    static const QString folder = QFile::exists(QStringLiteral("/dev/shm"))
                                      ? QStringLiteral("/dev/shm")
                                      : QStringLiteral("/tmp");
    return QStringLiteral("%1/tarvel-fuzz-%2-%3").arg(folder).arg(getpid()).arg(name);
}

inline void writeFile(const QString& path, const char* data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data, qint64(size));
}

// Opens the file as a source and reads every table, column and value (rows up to
// a bound); an ImportError is the expected outcome for most inputs.
inline void readEverything(const QString& path, ImportSourceType type)
{
    try {
        auto source = openImportSource(path, type);
        const QStringList tables = source->tables();
        for (const QString& table : tables) {
            try {
                const QStringList columns = source->columns(table);
                auto rows = source->readRows(table);
                (void)rows->rowCountHint();
                for (int row = 0; row < 5000 && rows->next(); ++row) {
                    for (int c = 0; c <= int(columns.size()); ++c) {
                        try {
                            (void)rows->value(c).toString();
                        } catch (const ImportError&) {
                        }
                    }
                }
            } catch (const ImportError&) {
            }
        }
        (void)source->columns(QStringLiteral("no such table"));
    } catch (const ImportError&) {
    }
}

} // namespace fuzz
