#pragma once

#include "core/library/private_library.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tolvek {

/// One media file found in a private-library source.
struct MediaEntry
{
    QString name;
    /// The folder below the source's root; empty at the top of a source and for network sources.
    QString relativeFolder;
    /// Where the file player opens it.
    QString address;
};

/// Scans the sources of private-library categories. Plain default until the library subsystem exists: finds
/// nothing.
class LibraryScanner : public Seam<LibraryScanner>
{
public:
    virtual ~LibraryScanner() = default;
    /// The entries of every source of `category` sorted by name ignoring case (a failing source is left out);
    /// none when the scan failed.
    virtual QCoro::Task<std::optional<QList<MediaEntry>>> scanCategory(PrivateCategory category)
    {
        Q_UNUSED(category);
        co_return QList<MediaEntry>{};
    }
};

} // namespace tolvek
