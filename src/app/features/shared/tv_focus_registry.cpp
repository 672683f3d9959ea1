/*
 * Keeps one process-wide table of focus entry points per area and runs the two retrying focus
 * requests on top of it. Registration fills the maps in State; enterCategory and enterContentArea
 * run what is stored there. fokusAuf and fokusZurueck return at once and work through aufVersuch
 * and zurueckVersuch, which alternate frames and timed waits. Each kind has its own counter, so a
 * newer request ends older ones of its kind but leaves the other kind running.
 */
#include "features/shared/tv_focus_registry.h"

#include "core/utils/scheduler.h"
#include "features/shared/after_frame.h"
#include "features/shared/tv_focus_scope.h"

#include <QCoreApplication>
#include <QHash>

namespace tolvek {

namespace {

// Six attempts have five waits between them, so a fokusAuf gives up after about 600 ms plus its
// frames.
constexpr int kAufVersuche = 6;
constexpr qint64 kAufAbstandMs = 120;
// Ten attempts with nine waits: about 1350 ms plus the frames.
constexpr int kZurueckVersuche = 10;
constexpr qint64 kZurueckAbstandMs = 150;

using Operations = QHash<QString, TvFocusRegistry::Operation>;

struct State
{
    QHash<QString, FocusNode> categoryFirst;
    QHash<QString, FocusNode> appBarFirst;
    QHash<QString, FocusNode> searchField;
    Operations categoryEnter;
    Operations contentEnter;
    // Number of the latest request of each kind; an attempt carrying another number is outdated
    // and stops.
    quint64 aufRequests = 0;
    quint64 zurueckRequests = 0;
    TvFocusRegistry::RailHook rail;
    TvFocusRegistry::RailTopHook railTop;
    TvFocusRegistry::Melder melder;
    Scheduler *scheduler = nullptr;
};

State &state()
{
    static State s;
    return s;
}

Scheduler &scheduler()
{
    return state().scheduler ? *state().scheduler : Scheduler::system();
}

// Attempts live as long as the application; a node that goes away in between simply stops being reachable.
QObject *context()
{
    return QCoreApplication::instance();
}

void unregisterNode(QHash<QString, FocusNode> &map, const QString &area, const FocusNode &node)
{
    const auto it = map.constFind(area);
    if (it != map.cend() && *it == node)
        map.erase(it);
}

void registerOperation(Operations &ops, const QString &area, const QObject *owner, std::function<bool()> op)
{
    ops.insert(area, TvFocusRegistry::Operation{QPointer<const QObject>(owner), std::move(op)});
}

void unregisterOperation(Operations &ops, const QString &area, const QObject *owner)
{
    const auto it = ops.constFind(area);
    if (it != ops.cend() && it->owner == owner)
        ops.erase(it);
}

bool runOperation(const Operations &ops, const QString &area)
{
    const auto it = ops.constFind(area);
    // The owner pointer turns null when the owner is destroyed, so an entry that was not withdrawn
    // counts as missing.
    if (it == ops.cend() || !it->owner || !it->run)
        return false;
    const std::function<bool()> run = it->run; // the operation may change the registry
    return run();
}

bool isScope(const QWidget *widget)
{
    return qobject_cast<const TvFocusScope *>(widget) != nullptr;
}

// No focused leaf: nothing has the focus, or what has it is gone from the screen or cannot hold it.
bool focusLost()
{
    const FocusNode now = focusedNode();
    // A scope holding the focus itself counts as lost, since no control inside it has it.
    return now.isNull() || !now.isAttached() || !now.canFocus() || isScope(now.widget());
}

struct AufRequest
{
    quint64 id;
    FocusNode node;
    QString label;
    // The focus when the request was made; finding it still there does not count as a move by the
    // user.
    FocusNode previous;
};

// Ends a `fokusAuf`: a newer one was made, the node has the focus, or the user put it on another control.
bool aufEnds(const AufRequest &r)
{
    if (state().aufRequests != r.id || r.node.hasFocus())
        return true;
    const FocusNode now = focusedNode();
    // Example: asked to go from A to B, the attempts go on while A or nothing has the focus, and
    // end once control C has it.
    return !now.isNull() && !isScope(now.widget()) && now.isAttached() && !(now == r.node) && !(now == r.previous);
}

// Lines go to the log hook when one is set, else nowhere.
void melden(const QString &text)
{
    // The copy keeps the hook alive if the call itself sets another one.
    if (const TvFocusRegistry::Melder melder = state().melder)
        melder(text);
}

QString labelOrNull(const QString &label)
{
    return label.isEmpty() ? QStringLiteral("null") : label;
}

// One attempt: wait a frame, request the focus, look at the result a frame later, then wait and
// start again with one attempt fewer. `r` is captured by value, because each step runs after the
// previous one has returned.
void aufVersuch(AufRequest r, int left)
{
    afterFrame(context(), [r, left] {
        if (aufEnds(r))
            return;
        r.node.requestFocus();
        afterFrame(context(), [r, left] {
            if (aufEnds(r))
                return;
            if (left > 1) {
                scheduler().nachMs(kAufAbstandMs, context(), [r, left] { aufVersuch(r, left - 1); });
                return;
            }
            melden(QStringLiteral("FOKUS: %1 nicht erreicht (imBaum=%2, jetzt=%3)")
                       .arg(r.label, r.node.isAttached() ? QStringLiteral("true") : QStringLiteral("false"),
                            labelOrNull(focusedNode().label())));
        });
    });
}

struct ZurueckRequest
{
    quint64 id;
    std::optional<QString> bereich;
    FocusNode ziel;
    bool hatZiel;
};

// Same rhythm of frame, action, frame and wait as aufVersuch, but the check after the action asks
// whether the focus is still lost, not whether `ziel` has it.
void zurueckVersuch(ZurueckRequest r, int left, bool first)
{
    afterFrame(context(), [r, left, first] {
        if (state().zurueckRequests != r.id)
            return;
        // A living focus is left alone, except on the first attempt with a given target; later
        // attempts pass `first` as false, so they do not pull the focus away from where the user
        // has put it.
        if (!focusLost() && !(first && r.hatZiel))
            return;
        if (r.hatZiel && r.ziel.canFocus()) {
            r.ziel.requestFocus();
        } else {
            // Content that is empty or hidden returns false, and the rail takes over.
            const bool entered = r.bereich && TvFocusRegistry::enterContentArea(*r.bereich);
            const TvFocusRegistry::RailHook rail = state().rail; // the shell may replace it while it runs
            if (!entered && rail)
                rail(false);
        }
        afterFrame(context(), [r, left] {
            if (state().zurueckRequests != r.id || !focusLost() || left <= 1)
                return;
            scheduler().nachMs(kZurueckAbstandMs, context(), [r, left] { zurueckVersuch(r, left - 1, false); });
        });
    });
}

} // namespace

FocusNode TvFocusRegistry::registerCategory(const QString &area, const FocusNode &node)
{
    state().categoryFirst.insert(area, node);
    return node;
}

FocusNode TvFocusRegistry::registerAppBar(const QString &area, const FocusNode &node)
{
    state().appBarFirst.insert(area, node);
    return node;
}

FocusNode TvFocusRegistry::registerSearch(const QString &area, const FocusNode &node)
{
    state().searchField.insert(area, node);
    return node;
}

void TvFocusRegistry::registerCategoryEnter(const QString &area, const QObject *owner, std::function<bool()> op)
{
    registerOperation(state().categoryEnter, area, owner, std::move(op));
}

void TvFocusRegistry::registerContentEnter(const QString &area, const QObject *owner, std::function<bool()> op)
{
    registerOperation(state().contentEnter, area, owner, std::move(op));
}

void TvFocusRegistry::unregisterCategory(const QString &area, const FocusNode &node)
{
    unregisterNode(state().categoryFirst, area, node);
}

void TvFocusRegistry::unregisterAppBar(const QString &area, const FocusNode &node)
{
    unregisterNode(state().appBarFirst, area, node);
}

void TvFocusRegistry::unregisterSearch(const QString &area, const FocusNode &node)
{
    unregisterNode(state().searchField, area, node);
}

void TvFocusRegistry::unregisterCategoryEnter(const QString &area, const QObject *owner)
{
    unregisterOperation(state().categoryEnter, area, owner);
}

void TvFocusRegistry::unregisterContentEnter(const QString &area, const QObject *owner)
{
    unregisterOperation(state().contentEnter, area, owner);
}

FocusNode TvFocusRegistry::appBarFor(const QString &area)
{
    // An unknown area gives a default-made node.
    return state().appBarFirst.value(area);
}

FocusNode TvFocusRegistry::searchFor(const QString &area)
{
    return state().searchField.value(area);
}

bool TvFocusRegistry::enterCategory(const QString &area)
{
    if (runOperation(state().categoryEnter, area))
        return true;
    return state().categoryFirst.value(area).requestFocus();
}

bool TvFocusRegistry::enterContentArea(const QString &area)
{
    return runOperation(state().contentEnter, area);
}

void TvFocusRegistry::fokusAuf(const FocusNode &node, const QString &label)
{
    // Raising the counter makes running attempts outdated at their next check. focusedNode() is
    // read here, before the first frame, so that `previous` is the focus at the time of the call.
    aufVersuch(AufRequest{++state().aufRequests, node, label, focusedNode()}, kAufVersuche);
}

void TvFocusRegistry::fokusZurueck(const std::optional<QString> &bereich, const FocusNode &ziel)
{
    zurueckVersuch(ZurueckRequest{++state().zurueckRequests, bereich, ziel, !ziel.isNull()}, kZurueckVersuche, true);
}

const TvFocusRegistry::RailHook &TvFocusRegistry::showAndFocusRail()
{
    return state().rail;
}

void TvFocusRegistry::setShowAndFocusRail(RailHook hook)
{
    state().rail = std::move(hook);
}

const TvFocusRegistry::RailTopHook &TvFocusRegistry::showAndFocusRailTop()
{
    return state().railTop;
}

void TvFocusRegistry::setShowAndFocusRailTop(RailTopHook hook)
{
    state().railTop = std::move(hook);
}

const TvFocusRegistry::Melder &TvFocusRegistry::melder()
{
    return state().melder;
}

void TvFocusRegistry::setMelder(Melder hook)
{
    state().melder = std::move(hook);
}

void TvFocusRegistry::setScheduler(Scheduler *s)
{
    // Held as a plain pointer: the caller must keep it alive until it is replaced or set to null.
    state().scheduler = s;
}

Observable<int> &activeSection()
{
    // Starts at 0, before the shell has written anything.
    static Observable<int> section(0);
    return section;
}

} // namespace tolvek
