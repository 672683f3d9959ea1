#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace tolvek {

/// The collection the user starts by hand from the film-data settings: the film-data collector over every film of
/// the current access (its cinema categories first), then the series age-rating collector over every series. The
/// collectors are the process's; their passes go on when the page that started them closes.
class VollSammlung
{
public:
    enum class Ende {
        fertig,   ///< both passes have ended
        verlassen, ///< the page went away between two steps: the rest was not started
        fehler,   ///< a list of the provider could not be fetched; the error is in the diagnostic log
    };

    /// Runs the steps. After each await it goes on only while `seite` exists; `serienBeginnen` is called once the
    /// film pass has ended, before the series are fetched.
    static QCoro::Task<Ende> laufen(QPointer<QObject> seite, std::function<void()> serienBeginnen = {});
};

} // namespace tolvek
