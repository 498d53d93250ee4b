#include "kordex/DatabaseRepair.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace kordex {
namespace {

const char* const kInUse =
    "Chyba: nelze zabezpečit jedinečný přístup k databázi, na některé stanici je program stále "
    "spuštěný. Ukončete na všech stanicích program (včetně tohoto počítače).";

// The same collations and case functions the main program registers: tables declare
// columns COLLATE UNICASE / CZECH, and the engine refuses to copy or check them otherwise.
int unicaseCompare(void*, int len1, const void* s1, int len2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), len1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), len2);
    return a.compare(b, Qt::CaseInsensitive);
}

int czechCompare(void* collator, int len1, const void* s1, int len2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), len1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), len2);
    return static_cast<QCollator*>(collator)->compare(a, b);
}

void destroyCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

void caseFunction(sqlite3_context* ctx, sqlite3_value** argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    caseFunction(ctx, argv, true);
}

void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    caseFunction(ctx, argv, false);
}

void registerFunctions(sqlite3* db)
{
    sqlite3_create_collation_v2(db, "UNICASE", SQLITE_UTF8, nullptr, unicaseCompare, nullptr);
    auto* collator = new QCollator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    sqlite3_create_collation_v2(db, "CZECH", SQLITE_UTF8, collator, czechCompare, destroyCollator);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr);
    sqlite3_create_function(db, "ucase", 1, flags, nullptr, upperFunction, nullptr, nullptr);
}

int progressCallback(void* hook)
{
    (*static_cast<const ProgressHook*>(hook))();
    return 0;
}

// An open database handle that closes itself.
class Database {
public:
    ~Database() { close(); }
    bool open(const QString& path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                       flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(m_db, 1);
            registerFunctions(m_db);
        }
        return rc == SQLITE_OK;
    }
    void close()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3* handle() const { return m_db; }
    QString error() const
    {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
    }

private:
    sqlite3* m_db = nullptr;
};

// The exclusive hold on "<base>.ldb" for the whole repair: the main program takes a
// shared lock on it while it has the database open, so a held file means "in use".
class ExclusiveAccess {
public:
    ~ExclusiveAccess()
    {
        if (m_fd >= 0) {
            // The lock file is ours alone: remove it before the lock goes.
            ::unlink(m_native.constData());
            ::close(m_fd);
        }
    }
    bool acquire(const QString& path)
    {
        m_native = QFile::encodeName(path);
        m_fd = ::open(m_native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return false;
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
            ::close(m_fd); // someone else's file: leave it where it is
            m_fd = -1;
            return false;
        }
        return true;
    }

private:
    int m_fd = -1;
    QByteArray m_native;
};

bool syncPath(const QByteArray& native, int flags)
{
    const int fd = ::open(native.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Structural check of the compacted copy (every page, record and constraint; the
// index-against-table comparison of the full check is left out, as the copy's indexes were
// just rebuilt and it would double the time). An empty string when it is sound.
QString checkCopy(const QString& path)
{
    Database copy;
    if (!copy.open(path, SQLITE_OPEN_READONLY))
        return copy.error();
    // Pages are read straight from the map instead of being copied into the cache.
    sqlite3_exec(copy.handle(), "PRAGMA mmap_size=4294967296", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(copy.handle(), "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK)
        return copy.error();
    QString problem;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const QString first =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (first != QLatin1String("ok"))
            problem = first;
    } else {
        problem = copy.error();
    }
    sqlite3_finalize(stmt);
    return problem;
}

RepairResult failure(const QString& message)
{
    return RepairResult{1, message, QString()};
}

QString withSuffix(const QString& databasePath, const char* suffix)
{
    const QFileInfo info(databasePath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(suffix);
}

} // namespace

QString sizeText(qint64 bytes)
{
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    if (bytes < 1024)
        return czech.toString(bytes) + QStringLiteral(" B");
    const char* const units[] = {" kB", " MB", " GB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    return czech.toString(value, 'f', 1) + QLatin1String(units[unit]);
}

QString engineLockPath(const QString& databasePath)
{
    return withSuffix(databasePath, ".ldb");
}

QString temporaryPath(const QString& databasePath)
{
    return withSuffix(databasePath, ".~~~");
}

RepairResult RepairDatabase(const QString& path, const ProgressHook& progress)
{
    if (!QFileInfo(path).isFile())
        return failure(QStringLiteral("Chyba: soubor ") + path + QStringLiteral(" neexistuje."));

    ExclusiveAccess access;
    if (!access.acquire(engineLockPath(path)))
        return failure(QString::fromUtf8(kInUse));

    const QString temp = temporaryPath(path);
    const QByteArray tempNative = QFile::encodeName(temp);
    if (QFileInfo::exists(temp) || QFileInfo(temp).isSymLink())
        QFile::remove(temp);
    if (QFileInfo::exists(temp) || QFileInfo(temp).isSymLink())
        return failure(QStringLiteral("Chyba: nelze vytvořit dočasný soubor ") + temp);

    const qint64 sizeBefore = QFileInfo(path).size();
    // A journal left by a writer that did not finish is rolled back when the file opens.
    const bool unfinishedWrite = QFileInfo(path + QStringLiteral("-journal")).size() > 0;
    RepairResult result;
    {
        Database source;
        // Read-write so that a journal left by a crashed writer is rolled back first.
        if (!source.open(path, SQLITE_OPEN_READWRITE)) {
            result = failure(QStringLiteral("Chyba: ") + source.error());
        } else {
            if (progress)
                sqlite3_progress_handler(source.handle(), 10000, progressCallback,
                                         const_cast<ProgressHook*>(&progress));
            // The copy takes the source's sync setting. It is flushed once below, alongside
            // its check, rather than inside the compaction.
            sqlite3_exec(source.handle(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(source.handle(), "VACUUM INTO ?1", -1, &stmt, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_bind_text(stmt, 1, tempNative.constData(), int(tempNative.size()),
                                  SQLITE_TRANSIENT);
                rc = sqlite3_step(stmt);
            }
            if (rc != SQLITE_DONE)
                result = failure(QStringLiteral("Chyba: ") + source.error());
            sqlite3_finalize(stmt);
        }
    }
    if (result.ok()) {
        // The copy must be on disk before it takes the original's name; the disk writes
        // while the copy is checked from memory. Both end before anything is renamed.
        int syncError = 0;
        std::thread flush([&] {
            if (!syncPath(tempNative, O_RDONLY))
                syncError = errno;
        });
        const QString problem = checkCopy(temp);
        flush.join();
        if (!problem.isEmpty())
            result = failure(QStringLiteral("Chyba: ") + problem);
        else if (syncError != 0)
            result =
                failure(QStringLiteral("Chyba: ") + QString::fromLocal8Bit(strerror(syncError)));
    }
    if (result.ok() && QFileInfo::exists(path + QStringLiteral("-journal"))) {
        // A journal the engine could not roll back would be applied to the new file.
        result = failure(QStringLiteral("Chyba: nelze nahradit databázi ") + path +
                         QStringLiteral(" zkomprimovanou kopií (zůstal deník transakcí)."));
    }
    if (result.ok()) {
        // rename() replaces the original in one step: a crash leaves the old or the new file.
        if (::rename(tempNative.constData(), QFile::encodeName(path).constData()) != 0) {
            result = failure(QStringLiteral("Chyba: nelze nahradit databázi ") + path +
                             QStringLiteral(" zkomprimovanou kopií: ") +
                             QString::fromLocal8Bit(strerror(errno)));
        } else {
            syncPath(QFile::encodeName(QFileInfo(path).absolutePath()), O_RDONLY | O_DIRECTORY);
        }
    }
    QFile::remove(temp);
    if (result.ok()) {
        const qint64 sizeAfter = QFileInfo(path).size();
        QString report = QFileInfo(path).fileName() + QStringLiteral(": ");
        if (unfinishedWrite)
            report += QStringLiteral("nedokončený zápis vrácen zpět, ");
        report += QStringLiteral("zkontrolováno bez chyb, zkomprimováno z ") +
                  sizeText(sizeBefore) + QStringLiteral(" na ") + sizeText(sizeAfter);
        if (sizeAfter < sizeBefore)
            report +=
                QStringLiteral(" (uvolněno ") + sizeText(sizeBefore - sizeAfter) + QLatin1Char(')');
        result.report = report + QLatin1Char('.');
    }
    return result;
}

QString normalizeFolder(const QString& text)
{
    QString t = text.trimmed();
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t;
}

QString readIniText(const QString& iniPath)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp1250("windows-1250");
        text = cp1250.isValid() ? QString(cp1250.decode(bytes)) : QString::fromLatin1(bytes);
    }
    return text;
}

QString readDataPath(const QString& iniPath)
{
    const QString text = readIniText(iniPath);
    bool inPath = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            inPath = t.mid(1, t.size() - 2)
                         .trimmed()
                         .compare(QLatin1String("PATH"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (inPath && eq > 0 &&
            t.left(eq).trimmed().compare(QLatin1String("DataPath"), Qt::CaseInsensitive) == 0)
            return t.mid(eq + 1).trimmed();
    }
    return {};
}

namespace {

QString installedResources(const QString& programFolder)
{
    return QDir::cleanPath(normalizeFolder(programFolder) + QStringLiteral("../share/tarvel")) +
           QLatin1Char('/');
}

bool isInstalled(const QString& programFolder)
{
    return !QFileInfo(normalizeFolder(programFolder) + QStringLiteral("Res")).isDir() &&
           QFileInfo(installedResources(programFolder)).isDir();
}

} // namespace

QString resourceFolder(const QString& programFolder)
{
    return isInstalled(programFolder) ? installedResources(programFolder)
                                      : normalizeFolder(programFolder) + QStringLiteral("Res/");
}

QString runIniPath(const QString& programFolder)
{
    const QFileInfo folder(programFolder);
    if (!isInstalled(programFolder) && folder.isDir() && folder.isWritable())
        return normalizeFolder(programFolder) + QStringLiteral("Run.ini");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tarvel/Run.ini");
}

QStringList listDatabases(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    QStringList names =
        dir.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Name filters ignore case already; keep only the exact extension.
    names.removeIf(
        [](const QString& n) { return !n.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive); });
    return names;
}

} // namespace kordex
