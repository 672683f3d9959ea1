#pragma once

#include "core/config/geheimfach.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvek {

/// What a private category collects: films, series (shown grouped by folder) or pictures.
enum class PrivateKind { video, series, image };

/// Where a source lies: a local folder, an HTTP/WebDAV share, an FTP server or an SMB share (stored, not read).
enum class SourceType { local, http, ftp, smb };

QString privateKindName(PrivateKind kind);
/// The kind of a stored name; `video` for any other text.
PrivateKind privateKindFrom(const QString &name);
QString sourceTypeName(SourceType type);
/// The type of a stored name; `local` for any other text.
SourceType sourceTypeFrom(const QString &name);

/// One source of a private category. Immutable: an edit replaces it in its category's list. The credentials are
/// plain in memory; a value that could not be opened keeps its sealed text so that a save writes it back.
class LibrarySource
{
public:
    LibrarySource() = default;
    LibrarySource(QString id, SourceType type, QString path, SealedValue user = {}, SealedValue pass = {})
        : m_id(std::move(id)), m_type(type), m_path(std::move(path)), m_user(std::move(user)), m_pass(std::move(pass))
    {}

    const QString &id() const { return m_id; }
    SourceType type() const { return m_type; }
    /// A local folder, or the normalised address with its scheme.
    const QString &path() const { return m_path; }
    const QString &user() const { return m_user.text(); }
    const QString &pass() const { return m_pass.text(); }
    const SealedValue &sealedUser() const { return m_user; }
    const SealedValue &sealedPass() const { return m_pass; }
    bool needsSignIn() const { return !m_user.isEmpty() || !m_pass.isEmpty(); }

    /// The short name in lists: the folder's last part, or host and last path segment of an address; never the
    /// credentials.
    QString label() const;

    bool operator==(const LibrarySource &other) const = default;

private:
    QString m_id;
    SourceType m_type = SourceType::local;
    QString m_path;
    SealedValue m_user;
    SealedValue m_pass;
};

/// A category of the private library: a named group of sources of one kind.
struct PrivateCategory
{
    QString id;
    QString name;
    PrivateKind kind = PrivateKind::video;
    /// Hidden from child profiles.
    bool adult = false;
    QList<LibrarySource> sources;

    bool operator==(const PrivateCategory &other) const = default;
};

} // namespace tolvek
