#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tolvek {

/// The web view that runs the video site's embedded player for one video and reports the player's events.
/// The trailer page knows only this interface; a build with a web engine installs the real view at start-up.
class TrailerView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    using Fabrik = std::function<TrailerView *(const QString &videoId, QWidget *parent)>;
    /// Installs the factory of views; an empty one means this build has no embedded player.
    static void setFabrik(Fabrik fabrik);
    /// A new view playing `videoId`, or nullptr without a factory.
    static TrailerView *erzeugen(const QString &videoId, QWidget *parent);

Q_SIGNALS:
    void bereit();
    void zustand(int wert);
    void fehler(int code);
};

/// The video ids that may be offered or opened at all: they come from user-written entries of a public service
/// and end up in script, a DOM id, a channel name and an address.
bool istTrailerVideoId(const QString &videoId);

/// Where the player page is loaded from and what the video site is told as its origin and referrer.
QString trailerSeitenUrsprung();

/// The player's element id; the page reports the player's events under the same name.
QString trailerElementId(const QString &videoId);

/// The player page for a valid video id: every value goes in JSON-encoded (script) or HTML-escaped (markup).
QString trailerSeitenHtml(const QString &videoId, const QString &ursprung);

/// The script that asks the loaded player page to play `videoId`.
QString trailerLadeSkript(const QString &videoId);

/// One event message of the player page.
struct TrailerEreignis
{
    enum class Art { bereit, zustand, fehler };
    Art art;
    int wert = 0;
};

/// Reads a message of the page's bridge; only the known events in their fixed shape are accepted:
/// {"event":"ready"}, {"event":"state","value":<int>} and {"event":"error","value":<int>}.
std::optional<TrailerEreignis> leseTrailerEreignis(const QString &nachricht);

} // namespace tolvek
