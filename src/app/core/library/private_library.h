#pragma once

#include "core/library/library_types.h"
#include "core/utils/async_mutex.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tolvek {

class Clock;

/// The user's private media library: categories of local folders and network shares, kept in
/// "private_library.json". Source credentials are plain in memory and sealed in the file.
class PrivateLibrary : public Seam<PrivateLibrary>
{
public:
    explicit PrivateLibrary(Clock *clock = nullptr);
    virtual ~PrivateLibrary();

    static inline const QString kFileName = QStringLiteral("private_library.json");

    /// Loads the file once; a missing, damaged or malformed file gives an empty library.
    virtual QCoro::Task<> init();
    /// The categories in their stored order, without the adult ones for a child profile.
    virtual QList<PrivateCategory> visible(bool kids) const;
    const QList<PrivateCategory> &categories() const { return m_categories; }
    std::optional<PrivateCategory> categoryById(const QString &categoryId) const;

    /// Raised by one after every save, also a failed one: screens rebuild from the store on it.
    Observable<int> revision;

    // Every change completes after its save.
    /// Appends a category; a blank name becomes "Neue Kategorie".
    QCoro::Task<PrivateCategory> addCategory(QString name, PrivateKind kind, bool adult);
    /// Renames (unless `name` is blank) and sets kind and flag; an unknown id changes nothing.
    QCoro::Task<> updateCategory(QString categoryId, QString name, PrivateKind kind, bool adult);
    QCoro::Task<> deleteCategory(QString categoryId);
    QCoro::Task<> addSource(QString categoryId, LibrarySource source);
    QCoro::Task<> addLocalFolder(QString categoryId, QString folder);
    /// Adds an address typed by the user; a Windows network path becomes a local folder without credentials.
    QCoro::Task<> addNetworkSource(QString categoryId, QString address, QString user, QString password);
    QCoro::Task<> removeSource(QString categoryId, QString sourceId);

    /// Trimmed; "http://" in front unless it has a scheme or is a Windows network path ("\\server\...").
    static QString normalizeUrl(const QString &address);
    static SourceType typeForUrl(const QString &address);
    /// The extension in lower case; empty without a dot or after a final dot.
    static QString extOf(const QString &fileName);
    static bool isVideo(const QString &fileName);
    static bool isImage(const QString &fileName);

private:
    QString newId();
    bool idTaken(const QString &id) const;
    PrivateCategory *find(const QString &categoryId);
    QCoro::Task<> unlockCredentials();
    QCoro::Task<> save();

    Clock *m_clock;
    QList<PrivateCategory> m_categories;
    QString m_file;
    bool m_initStarted = false;
    /// The file on disk could not be read: it is moved aside before the first save replaces it.
    bool m_setAside = false;
    qint64 m_lastIdMicros = 0;
    AsyncMutex m_saving;
};

} // namespace tolvek
