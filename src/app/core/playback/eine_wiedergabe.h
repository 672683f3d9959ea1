#pragma once

#include <QObject>
#include <functional>

namespace tolvek {

/// One film at a time across the pages of the route stack: a page whose player starts (a film, an episode, a
/// trailer) pauses the films and episodes of the pages it covers, which keep the position they reached. And when the
/// program must end without taking its pages down, every film and episode keeps the position it reached. Everything
/// runs on the interface thread.
class EineWiedergabe
{
public:
    EineWiedergabe() = delete;

    /// `pausieren` pauses the player of `besitzer` and keeps its position; `sichern` keeps the position it reached,
    /// without touching the engine. They are called only while `besitzer` lives; a newer registration of the same
    /// owner replaces the older one.
    static void anmelden(const QObject *besitzer, std::function<void()> pausieren, std::function<void()> sichern);
    static void abmelden(const QObject *besitzer);
    /// The player of `besitzer` starts: every other registered player pauses.
    static void beginnt(const QObject *besitzer);
    /// The program ends without its pages' own end (its display is gone): every registered player keeps the position
    /// it reached.
    static void alleSichern();
};

} // namespace tolvek
