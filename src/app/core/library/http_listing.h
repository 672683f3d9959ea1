#pragma once

#include "core/library/source_listing.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>

namespace tolvek {

class HttpClient;

/// The folder address of an HTTP source: its path with a "/" at the end.
QString httpBaseAddress(const LibrarySource &source);
/// The Basic sign-in of an HTTP source as a request header; empty without user and password.
QMap<QString, QString> httpSignIn(const LibrarySource &source);

/// The five named character references of XML and the numeric ones replaced by their characters; anything else
/// that begins with "&" is kept as it stands.
QString xmlEntitiesDecoded(const QString &text);

/// The file names of a WebDAV answer (the text of every element whose tag names an href, folders left out).
QStringList webdavNames(const QString &text);
/// The relative links of an HTML index page; folders, parents, absolute addresses and links with "#" or "?"
/// left out.
QStringList indexLinks(const QString &text);

/// The longest one listing may take, both of its requests together.
constexpr int kHttpListingFristMs = 60'000;

/// Lists one HTTP folder: WebDAV PROPFIND first, then the index page, within `fristMs`. Never fails: a failure is a
/// verdict.
QCoro::Task<SourceListing> listHttpFolder(HttpClient &http, LibrarySource source, int fristMs = kHttpListingFristMs);

} // namespace tolvek
