#pragma once

#include "core/library/library_scanner.h"

#include <QList>
#include <QString>

#include <optional>

// What reading one network folder gave, shared by the HTTP and FTP listings.

namespace tolvek {

struct ListedFile
{
    QString name;
    std::optional<qint64> size;
};

struct SourceListing
{
    ProbeStatus status = ProbeStatus::unreachable;
    std::optional<QString> detail;
    QList<ListedFile> files;
    /// With `tooLarge`: the listing's size as the server announced it; none when it did not.
    std::optional<qint64> listingBytes = std::nullopt;
};

/// The most bytes of UTF-8 a file name has on any file system (NAME_MAX).
constexpr qsizetype kNameMaxBytes = 255;

/// `files` without the names longer than `kNameMaxBytes` as the file system has them (percent-decoded when
/// `percentEncoded`): such a text is no file's name, and a name of megabytes would hold the interface for seconds
/// wherever it is drawn. The log says how many were left out and how long the longest was.
QList<ListedFile> withinNameMax(QList<ListedFile> files, bool percentEncoded);

/// White space runs made one blank, trimmed, cut to 117 characters and "…" beyond 120; none when empty.
std::optional<QString> shortenedDetail(const QString &text);

/// Whether a (decoded) name a server listed may become an entry: not absolute, no other address, no parent
/// folder, no control characters.
bool isSafeServerName(const QString &name);

} // namespace tolvek
