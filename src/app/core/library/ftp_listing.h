#pragma once

#include "core/library/source_listing.h"

#include <QCoro/QCoroTask>

namespace tolvek {

/// Where an FTP source lies: host, port (21 when none) and the folder as its address has it (percent-encoded,
/// "/" at both ends).
struct FtpPlace
{
    QString host;
    int port = 21;
    QString folder;
};

FtpPlace ftpPlace(const LibrarySource &source);
/// The address that plays one listed file; it carries the source's sign-in when it has a user name.
QString ftpEntryAddress(const LibrarySource &source, const QString &name);
/// The files of a machine-readable listing (MLSD lines), without folders, "." and "..".
QList<ListedFile> mlsdFiles(const QByteArray &listing);

/// Lists one FTP folder: a connection check, then plain FTP, passive, MLSD. Never fails: a failure is a verdict.
/// The blocking transfer runs on a worker.
QCoro::Task<SourceListing> listFtpFolder(LibrarySource source);

} // namespace tolvek
