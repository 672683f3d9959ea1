#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

template <typename T> class QPromise;

class QStackedWidget;
class QWidget;

namespace tolvek {

class Clock;
class Scheduler;

/// The root navigator: a stack of screens in the main window. Screens are built from a route function;
/// one that fails to build is replaced by the error page. Before the interface exists every call does
/// nothing.
class Navigator : public QObject
{
    Q_OBJECT
public:
    /// Builds a screen as a child of `parent`, so that it finds the message catalogue (`L::of`) and the rest
    /// of the interface while its constructor runs.
    using Route = std::function<QWidget *(QWidget *parent)>;

    /// How long a screen that replaces all others takes to fade in.
    static constexpr int kBlendeMs = 500;

    static Navigator &instance();

    /// The fades run on `scheduler` and `clock` (null: the system's).
    void attach(QStackedWidget *stack, Scheduler *scheduler = nullptr, Clock *clock = nullptr);
    bool exists() const { return !m_stack.isNull(); }

    void push(const Route &route);
    /// Pushes a page and waits until it is gone: the result it closed with through `schliessen`, false when it
    /// went any other way (popped, replaced, destroyed) or could not be pushed.
    QCoro::Task<bool> pushUndWarten(Route route);
    /// Closes `page` with `ergebnis` for whoever awaits it; only the top page, nothing otherwise.
    void schliessen(QWidget *page, bool ergebnis);
    /// Removes the top screen; the first one stays.
    void pop();
    void popToFirst();
    /// Puts a new screen in the place of `page`, when it is the top screen; nothing otherwise. Whoever awaits
    /// `page` through `pushUndWarten` awaits the new screen instead: a chain of pages that replace each other
    /// answers once, when its last page goes.
    void replace(QWidget *page, const Route &route);
    /// Replaces every screen by the new one, which fades in over `fadeMs` above a still of the screen that was
    /// shown; the old screens go at once. Nothing fades when no screen was shown.
    void replaceAll(const Route &route, int fadeMs = kBlendeMs);

    int depth() const;
    QWidget *top() const;
    /// The still that fades out above a new screen; null when no fade runs.
    QWidget *blende() const;

Q_SIGNALS:
    void changed();

private:
    /// A page beneath the shown one that asks for the focus (its content rebuilt after a change of the settings,
    /// say) does not get it: the keys stay on the page the user sees.
    void fokusGewechselt(QWidget *old, QWidget *now);
    QWidget *build(const Route &route);
    void blendeOben();
    /// Answers whoever awaits `page` once it goes.
    void erwarten(QWidget *page, std::shared_ptr<QPromise<bool>> antwort);
    /// Tells whoever awaits one of `pages` that it is gone; after the stack is consistent again.
    void gegangen(const QList<QWidget *> &pages);

    QPointer<QStackedWidget> m_stack;
    QPointer<QWidget> m_blende;
    Scheduler *m_scheduler = nullptr;
    Clock *m_clock = nullptr;
    /// The answers of awaited pages, by address only: a page may be destroyed before its answer is given.
    QHash<QWidget *, std::shared_ptr<QPromise<bool>>> m_erwartet;
    QHash<QWidget *, bool> m_ergebnisse;
};

} // namespace tolvek
