/*
 * Keeps the categories and their sources in memory and writes the whole store to one file after a
 * change. Loading goes through init, which reads and parses the file and then opens the sealed
 * credentials; until it has set the file path, save does nothing. Each edit changes the list first
 * and then awaits save, which seals a copy, writes it and raises the revision. The static helpers
 * sort addresses and file names into types.
 */
#include "core/library/private_library.h"

#include "core/config/geheimfach.h"
#include "core/library/private_library_file.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/safe_file.h"

#include <QCoro/QCoroFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {

namespace {

// Entries are lower case and without a dot, the form extOf returns; a new one has to follow that
// or it never matches.
const QSet<QString> &videoExtensions()
{
    static const QSet<QString> set{QStringLiteral("mp4"),  QStringLiteral("mkv"), QStringLiteral("avi"),
                                   QStringLiteral("mov"),  QStringLiteral("ts"),  QStringLiteral("m4v"),
                                   QStringLiteral("webm"), QStringLiteral("flv"), QStringLiteral("mpg"),
                                   QStringLiteral("mpeg"), QStringLiteral("wmv"), QStringLiteral("3gp"),
                                   QStringLiteral("m2ts"), QStringLiteral("vob"), QStringLiteral("ogv")};
    return set;
}

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp"),
                                   QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif")};
    return set;
}

bool isWindowsNetworkPath(const QString &text)
{
    return text.startsWith(QStringLiteral("\\\\"));
}

bool readable(const QString &text)
{
    return libraryfile::read(text).has_value();
}

} // namespace

PrivateLibrary::PrivateLibrary(Clock *clock) : m_clock(clock ? clock : &Clock::system()) {}

PrivateLibrary::~PrivateLibrary() = default;

QCoro::Task<> PrivateLibrary::init()
{
    // The flag is set before the first wait, so a second call returns at once, even while the
    // first is still loading.
    if (m_initStarted)
        co_return;
    m_initStarted = true;
    const QString dir = AppPaths::supportDir();
    if (dir.isEmpty())
        co_return;
    const QString file = dir + QLatin1Char('/') + kFileName;
    const SafeRead read = co_await readSafe(file, readable);
    // Set even when there was no content, so that the first save can create the file.
    m_file = file;
    m_setAside = read.damaged;
    if (!read.content)
        co_return;
    // Parsing runs on a worker thread so that a large store does not hold up the caller's thread.
    QFuture<std::optional<QList<PrivateCategory>>> parsing = QtConcurrent::run(&libraryfile::read, *read.content);
    std::optional<QList<PrivateCategory>> taken = co_await parsing;
    if (!taken) {
        // Content that does not parse leaves the store empty, and the next save moves the old file
        // aside before writing.
        m_setAside = true;
        co_return;
    }
    m_categories = std::move(*taken);
    co_await unlockCredentials();
}

QCoro::Task<> PrivateLibrary::unlockCredentials()
{
    Geheimfach &fach = Geheimfach::instance();
    co_await fach.oeffnen();
    bool plainOnDisk = false;
    for (PrivateCategory &category : m_categories) {
        for (LibrarySource &source : category.sources) {
            if (!source.needsSignIn())
                continue;
            // Both values are plain, so nothing has to be opened; the save at the end seals them
            // on disk.
            if (!Geheimfach::istVerschlossen(source.user()) && !Geheimfach::istVerschlossen(source.pass())) {
                plainOnDisk = true;
                continue;
            }
            // A value that does not open keeps its sealed text, so that a save writes it back unchanged.
            SealedValue user = co_await fach.openStored(source.user());
            SealedValue pass = co_await fach.openStored(source.pass());
            source = LibrarySource(source.id(), source.type(), source.path(), std::move(user), std::move(pass));
        }
    }
    // Without a key the plain values could not be sealed, so rewriting the file would gain
    // nothing.
    if (plainOnDisk && fach.hatSchluessel())
        co_await save();
}

QList<PrivateCategory> PrivateLibrary::visible(bool kids) const
{
    QList<PrivateCategory> out;
    // Returns copies, so a caller cannot change the store through them.
    for (const PrivateCategory &category : m_categories)
        if (!kids || !category.adult)
            out.append(category);
    return out;
}

std::optional<PrivateCategory> PrivateLibrary::categoryById(const QString &categoryId) const
{
    for (const PrivateCategory &category : m_categories)
        if (category.id == categoryId)
            return category;
    return std::nullopt;
}

// The pointer leads into the list and holds only until the list changes. Callers finish using it
// before their first wait, since other edits can run during one.
PrivateCategory *PrivateLibrary::find(const QString &categoryId)
{
    for (PrivateCategory &category : m_categories)
        if (category.id == categoryId)
            return &category;
    return nullptr;
}

// Categories and sources share one range of ids, so both are searched.
bool PrivateLibrary::idTaken(const QString &id) const
{
    return std::any_of(m_categories.cbegin(), m_categories.cend(), [&id](const PrivateCategory &category) {
        return category.id == id || std::any_of(category.sources.cbegin(), category.sources.cend(),
                                                [&id](const LibrarySource &source) { return source.id() == id; });
    });
}

// The time in microseconds in base 36, moved on past the last id made and any id in the store, so that two ids
// made within one microsecond differ: deleting removes every entry with its id.
QString PrivateLibrary::newId()
{
    // With the clock at 1000 for two calls, the first id is rs and the second, from 1001, is rt. A
    // clock that was set back is covered the same way.
    qint64 micros = std::max(m_clock->nowMicros(), m_lastIdMicros + 1);
    QString id = QString::number(micros, 36);
    while (idTaken(id))
        id = QString::number(++micros, 36);
    m_lastIdMicros = micros;
    return id;
}

QCoro::Task<PrivateCategory> PrivateLibrary::addCategory(QString name, PrivateKind kind, bool adult)
{
    const QString trimmed = name.trimmed();
    // A blank name gets the default text; the id is made before the category joins the list.
    PrivateCategory category{newId(), trimmed.isEmpty() ? QStringLiteral("Neue Kategorie") : trimmed, kind, adult, {}};
    m_categories.append(category);
    co_await save();
    co_return category;
}

QCoro::Task<> PrivateLibrary::updateCategory(QString categoryId, QString name, PrivateKind kind, bool adult)
{
    PrivateCategory *category = find(categoryId);
    if (!category)
        co_return;
    const QString trimmed = name.trimmed();
    // A blank name keeps the old one, while kind and adult are taken over in any case.
    if (!trimmed.isEmpty())
        category->name = trimmed;
    category->kind = kind;
    category->adult = adult;
    co_await save();
}

QCoro::Task<> PrivateLibrary::deleteCategory(QString categoryId)
{
    // An unknown id removes nothing, yet the store is saved and the revision rises.
    m_categories.removeIf([&categoryId](const PrivateCategory &category) { return category.id == categoryId; });
    co_await save();
}

QCoro::Task<> PrivateLibrary::addSource(QString categoryId, LibrarySource source)
{
    PrivateCategory *category = find(categoryId);
    // With an unknown category the source is dropped and nothing is saved.
    if (!category)
        co_return;
    category->sources.append(std::move(source));
    co_await save();
}

QCoro::Task<> PrivateLibrary::addLocalFolder(QString categoryId, QString folder)
{
    co_await addSource(std::move(categoryId), LibrarySource(newId(), SourceType::local, std::move(folder)));
}

QCoro::Task<> PrivateLibrary::addNetworkSource(QString categoryId, QString address, QString user, QString password)
{
    const QString normalized = normalizeUrl(address);
    const SourceType type = typeForUrl(normalized);
    // A path like \\nas\films is stored as a local folder, without user and password.
    if (type == SourceType::local) {
        co_await addLocalFolder(std::move(categoryId), normalized);
        co_return;
    }
    co_await addSource(std::move(categoryId), LibrarySource(newId(), type, normalized, SealedValue(std::move(user)),
                                                            SealedValue(std::move(password))));
}

QCoro::Task<> PrivateLibrary::removeSource(QString categoryId, QString sourceId)
{
    PrivateCategory *category = find(categoryId);
    if (!category)
        co_return;
    category->sources.removeIf([&sourceId](const LibrarySource &source) { return source.id() == sourceId; });
    co_await save();
}

QCoro::Task<> PrivateLibrary::save()
{
    // Without a file the change stays in memory, and the revision does not rise.
    if (m_file.isEmpty())
        co_return;
    // Declared outside the block so that the write is queued under the lock but awaited after its
    // release; the next save can begin sealing meanwhile.
    std::optional<QCoro::Task<bool>> queued;
    {
        // Saves queue their file work in the order of the lock, and each takes the store as it is then: the file
        // ends with the newest state however the sealing of overlapping saves interleaves.
        const AsyncMutex::Guard guard = co_await m_saving.lock();
        Geheimfach &fach = Geheimfach::instance();
        co_await fach.oeffnen();
        // Sealing works on a copy, so the store keeps its plain values. An edit made while this
        // save waits is missing from the copy, but that edit brings its own save.
        QList<PrivateCategory> sealed = m_categories;
        for (PrivateCategory &category : sealed) {
            for (LibrarySource &source : category.sources) {
                // The SealedValue is passed instead of its text because it also carries the kept
                // sealed text of a value that did not open.
                const QString user = co_await fach.sealForStorage(source.sealedUser());
                const QString pass = co_await fach.sealForStorage(source.sealedPass());
                source = LibrarySource(source.id(), source.type(), source.path(), SealedValue(user), SealedValue(pass));
            }
        }
        if (m_setAside) {
            // Cleared before the wait, so the file is set aside once and later saves replace it
            // directly.
            m_setAside = false;
            (void)co_await setAsideSafe(m_file, m_clock->now());
        }
        queued = writeSafe(m_file, libraryfile::write(sealed));
    }
    (void)co_await std::move(*queued);
    // Rises after the write has ended, whatever its result, since the store in memory has changed
    // either way.
    revision.set(revision.value() + 1);
}

QString PrivateLibrary::normalizeUrl(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || isWindowsNetworkPath(trimmed) || trimmed.contains(QStringLiteral("://")))
        return trimmed;
    return QStringLiteral("http://") + trimmed;
}

SourceType PrivateLibrary::typeForUrl(const QString &address)
{
    const QString normalized = normalizeUrl(address);
    if (isWindowsNetworkPath(normalized))
        return SourceType::local;
    const QString lower = normalized.toLower();
    if (lower.startsWith(QStringLiteral("smb://")))
        return SourceType::smb;
    if (lower.startsWith(QStringLiteral("ftp://")))
        return SourceType::ftp;
    return SourceType::http;
}

QString PrivateLibrary::extOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Film.MKV gives mkv and a.tar.gz gives gz. A name without a dot or with one at its end gives
    // an empty text, which is in neither set.
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

bool PrivateLibrary::isVideo(const QString &fileName)
{
    return videoExtensions().contains(extOf(fileName));
}

bool PrivateLibrary::isImage(const QString &fileName)
{
    return imageExtensions().contains(extOf(fileName));
}

} // namespace tolvek
