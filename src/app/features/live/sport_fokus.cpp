/*
 * Finds a focus target inside a scope and moves the focus there. inLeiste() prefers the chosen
 * entry and falls back to the highest one, while inListe() prefers the node focused last and falls
 * back to the topmost one in sight. Both pass the preferred node through haengtIn() first, since
 * it may have left the scope, and both return false when no target took the focus.
 */
#include "features/live/sport_fokus.h"

#include "features/shared/focus_traversal.h"
#include "features/shared/tv_focus_scope.h"

#include <QAbstractItemView>
#include <QApplication>

#include <algorithm>

namespace tolvek {

namespace {

bool kannFokus(const TvFocusScope *scope)
{
    return scope && scope->isVisible() && scope->isEnabled();
}

// The node of the row at the top of a view's viewport; the view itself when it has no rows.
FocusNode obersteZeile(QAbstractItemView *view)
{
    const QModelIndex index = view->indexAt(QPoint(1, 1));
    if (index.isValid())
        return FocusNode::row(view, rowKey(index));
    // The point can miss the rows, for instance in spacing around them; the first row of the model
    // then stands in.
    if (view->model() && view->model()->rowCount() > 0)
        return FocusNode::row(view, rowKey(view->model()->index(0, 0)));
    return FocusNode(view);
}

} // namespace

bool haengtIn(const FocusNode &node, const TvFocusScope *scope)
{
    if (node.isNull() || !kannFokus(scope))
        return false;
    return traversableDescendants(scope).contains(node.widget());
}

FocusNode obersterSichtbarer(const TvFocusScope *scope)
{
    if (!kannFokus(scope))
        return {};
    const qreal oben = windowRect(scope).top();
    QWidget *best = nullptr;
    qreal bestTop = 0;
    for (QWidget *w : traversableDescendants(scope)) {
        // Nested scopes are passed over so that a control inside gets the focus, not its
        // container.
        if (qobject_cast<const TvFocusScope *>(w))
            continue;
        const QRectF r = windowRect(w);
        // Skips what is scrolled out above or shows at most 1 px: with the scope's top at 100, a
        // bottom of 101 is skipped and 102 counts.
        if (r.bottom() <= oben + 1)
            continue;
        if (!best || r.top() < bestTop) {
            best = w;
            bestTop = r.top();
        }
    }
    // Without a candidate `best` is null, and the cast then gives null as well.
    if (auto *view = qobject_cast<QAbstractItemView *>(best))
        return obersteZeile(view);
    return FocusNode(best);
}

bool inLeiste(TvFocusScope *leiste, const FocusNode &gewaehlt)
{
    if (!kannFokus(leiste))
        return false;
    FocusNode ziel = haengtIn(gewaehlt, leiste) ? gewaehlt : FocusNode();
    if (ziel.isNull()) {
        QList<QWidget *> eintraege = traversableDescendants(leiste);
        eintraege.removeIf([](QWidget *w) { return qobject_cast<const TvFocusScope *>(w) != nullptr; });
        // Entries at equal height keep their traversal order. Unlike obersterSichtbarer(), this
        // also considers entries scrolled out above.
        std::stable_sort(eintraege.begin(), eintraege.end(),
                         [](QWidget *a, QWidget *b) { return windowRect(a).top() < windowRect(b).top(); });
        if (!eintraege.isEmpty())
            ziel = eintraege.first();
    }
    return !ziel.isNull() && ziel.requestFocus();
}

bool inListe(TvFocusScope *liste)
{
    if (!kannFokus(liste))
        return false;
    const FocusNode zuletzt = liste->lastFocused();
    // A node that is still there but refuses the focus also leads on to the fallback.
    if (haengtIn(zuletzt, liste) && zuletzt.requestFocus())
        return true;
    const FocusNode ziel = obersterSichtbarer(liste);
    return !ziel.isNull() && ziel.requestFocus();
}

bool haeltFokus(const QWidget *scope)
{
    // Null when no widget of this application has the focus, which counts as not held.
    const QWidget *fokus = QApplication::focusWidget();
    return scope && fokus && (fokus == scope || scope->isAncestorOf(fokus));
}

} // namespace tolvek
