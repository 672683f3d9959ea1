#pragma once

#include <QString>

class QWidget;

namespace tolvek {

/// What the web module needs to show the player page of one video; App prepares it, the module only displays it.
struct TrailerWebSeite
{
    QString html;
    /// The page's base address and the origin the video site is told.
    QString ursprung;
    /// The name the page posts its events under.
    QString kanalName;
    /// Run once the page has loaded.
    QString ladeSkript;
};

/// Hands a message the page posted to App, which alone decides what it means.
using TrailerWebMelden = void (*)(void *ziel, const QString &nachricht);

/// The module's one entry: a new web view below `parent` showing `seite`.
using TrailerWebEintrag = QWidget *(*)(const TrailerWebSeite &seite, TrailerWebMelden melden, void *ziel,
                                         QWidget *parent);

inline constexpr char kTrailerWebEintrag[] = "tolvek_trailer_web_view_v1";
inline constexpr char kTrailerWebDatei[] = "libtolvek_trailer_web.so";

} // namespace tolvek
