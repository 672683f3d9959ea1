#pragma once

#include "core/utils/observable.h"
#include "features/shared/focus_node.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace tolvek {

class Scheduler;

/// The application-wide switchboard of focus entry points in TV mode. An area (a key such as "live", "vod",
/// "settings" or a sub-screen's own key) is made of up to four regions that know nothing of each other: the
/// category column, the toolbar, the search field and the content. Each region registers its entry under the
/// area's key when it is built and withdraws it when it goes; whoever must move the focus into a region asks
/// the registry. It only refers to nodes and operations; their owners keep them alive.
///
/// It also holds the home shell's rail hooks (null while no TV shell is built: nothing shows a rail then) and
/// the log hook `melder`, and runs the two focus requests that survive rebuilds and closed routes:
/// `fokusAuf` and `fokusZurueck`. Everything runs on the interface thread.
class TvFocusRegistry
{
public:
    /// An operation that moves the focus into a region; true when it did. It belongs to `owner`: it is only
    /// called while the owner lives, and only the owner can withdraw it.
    struct Operation
    {
        QPointer<const QObject> owner;
        std::function<bool()> run;
    };

    using RailHook = std::function<void(bool oben)>;
    using RailTopHook = std::function<void()>;
    using Melder = std::function<void(const QString &)>;

    /// Each area has at most one entry per kind; a newer registration replaces the older one. They return
    /// their node so that a screen can create and register it in one expression.
    static FocusNode registerCategory(const QString &area, const FocusNode &node);
    static FocusNode registerAppBar(const QString &area, const FocusNode &node);
    static FocusNode registerSearch(const QString &area, const FocusNode &node);
    static void registerCategoryEnter(const QString &area, const QObject *owner, std::function<bool()> op);
    static void registerContentEnter(const QString &area, const QObject *owner, std::function<bool()> op);

    /// Each removes the area's entry only when it is still this node (or this owner's operation), so that a
    /// newer screen of the same area keeps its entry when an older one goes away later.
    static void unregisterCategory(const QString &area, const FocusNode &node);
    static void unregisterAppBar(const QString &area, const FocusNode &node);
    static void unregisterSearch(const QString &area, const FocusNode &node);
    static void unregisterCategoryEnter(const QString &area, const QObject *owner);
    static void unregisterContentEnter(const QString &area, const QObject *owner);

    static FocusNode appBarFor(const QString &area);
    static FocusNode searchFor(const QString &area);

    /// Into the area's category column: its enter operation, or, when there is none or it did not move the
    /// focus, its first entry when that can take the focus.
    static bool enterCategory(const QString &area);
    /// Into the area's content through the operation its `TvContentArea` registered; false without one.
    static bool enterContentArea(const QString &area);

    /// Puts the focus on a node that may not be on screen yet: up to 6 attempts, each after a frame, 120 ms
    /// and two frames apart. Ends when the node has the focus, when the user moved the focus elsewhere, or
    /// when a newer `fokusAuf` was made; after the last attempt it logs
    /// "FOKUS: <label> nicht erreicht (imBaum=<true|false>, jetzt=<label of the focus>)". Returns at once.
    static void fokusAuf(const FocusNode &node, const QString &label);

    /// Brings the focus back after a route closed or a list was rebuilt, while the focus is lost: onto `ziel`
    /// when it can take it, else into the content of `bereich`, else onto the rail. The first attempt moves to
    /// a given `ziel` even when the focus is alive. Up to 10 attempts, 150 ms apart; a newer `fokusZurueck`
    /// ends it; it never logs. Returns at once.
    static void fokusZurueck(const std::optional<QString> &bereich = std::nullopt, const FocusNode &ziel = {});

    /// The home shell's operation that shows the rail and focuses the entry of the current area (the first
    /// entry with `oben`). Callers check that it is set.
    static const RailHook &showAndFocusRail();
    static void setShowAndFocusRail(RailHook hook);
    /// The same with `oben`: shows the rail and focuses its first entry.
    static const RailTopHook &showAndFocusRailTop();
    static void setShowAndFocusRailTop(RailTopHook hook);

    /// Where the registry's lines go; the start-up sets it to `CrashLog::note`. Lines before that are dropped.
    static const Melder &melder();
    static void setMelder(Melder hook);

    /// The timers of the waits between attempts; null restores the event loop's own.
    static void setScheduler(Scheduler *scheduler);
};

/// The area (`Bereich` number) that the home shell shows, -1 while the application is in the background.
/// Only the shell writes it; screens compare it with their own area to pause, refresh or lock themselves.
Observable<int> &activeSection();

} // namespace tolvek
