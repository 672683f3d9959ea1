/*
 * Translates category kinds and source types into names and back, and makes the short label of a
 * source. Reading a name tries each table value through the function that writes it, so both
 * directions share one spelling; an unknown or empty name becomes video or local.
 */
#include "core/library/library_types.h"

#include <QUrl>

#include <array>

namespace tolvek {

namespace {

// A kind missing from this table would be read back as video, even though its name can be written.
constexpr std::array kKinds{PrivateKind::video, PrivateKind::series, PrivateKind::image};
constexpr std::array kTypes{SourceType::local, SourceType::http, SourceType::ftp, SourceType::smb};

// Empty parts are skipped, so "/media/films/" gives "films" and "/" gives an empty string.
QString lastPart(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

QString privateKindName(PrivateKind kind)
{
    switch (kind) {
    case PrivateKind::series:
        return QStringLiteral("series");
    case PrivateKind::image:
        return QStringLiteral("image");
    case PrivateKind::video:
        break;
    }
    return QStringLiteral("video");
}

PrivateKind privateKindFrom(const QString &name)
{
    for (const PrivateKind kind : kKinds)
        if (privateKindName(kind) == name)
            return kind;
    return PrivateKind::video;
}

QString sourceTypeName(SourceType type)
{
    switch (type) {
    case SourceType::http:
        return QStringLiteral("http");
    case SourceType::ftp:
        return QStringLiteral("ftp");
    case SourceType::smb:
        return QStringLiteral("smb");
    case SourceType::local:
        break;
    }
    return QStringLiteral("local");
}

SourceType sourceTypeFrom(const QString &name)
{
    for (const SourceType type : kTypes)
        if (sourceTypeName(type) == name)
            return type;
    return SourceType::local;
}

QString LibrarySource::label() const
{
    if (m_type == SourceType::local) {
        const QString last = lastPart(m_path);
        return last.isEmpty() ? m_path : last;
    }
    const QUrl url(m_path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return m_path;
    // Host "nas" with path "/media/films/" gives "nas/films"; the port and any user name stay out.
    const QString segment = lastPart(url.path());
    return segment.isEmpty() ? url.host() : url.host() + QLatin1Char('/') + segment;
}

} // namespace tolvek
