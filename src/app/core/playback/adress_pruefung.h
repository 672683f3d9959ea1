#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tolvek {

class AdressWahl;
class Clock;

/// A player's address check after a missing picture or an engine error: whether the stream should move
/// to another server address of the provider. A stream still on a server that is no longer selected moves at
/// once; otherwise, while a failover is possible, the provider is asked (one answer shared for 10 seconds) and a
/// server that does not answer is charged with the failure, which moves the selection once it has failed for
/// 20 seconds.
class AdressPruefung : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kProbeTeilenMs = 10'000;

    /// Asks whether the provider's server answers: true yes, false not reachable, none undecided.
    using Frage = std::function<QCoro::Task<std::optional<bool>>()>;

    struct Ergebnis
    {
        /// The stream's address on the server to move to; none: it stays.
        std::optional<QString> ersatz;
        /// The stream's server was charged with a failure.
        bool belastet = false;
    };

    AdressPruefung(AdressWahl &adressWahl, Frage frage, const Clock &clock, QObject *parent = nullptr);

    /// Checks the server of `adresse` (the stream that failed; `istFehler` for an engine error, else a missing
    /// picture). `kanal` names the channel or film in the log line of a server that answers. Deleting the check while
    /// it asks ends it with nothing moved.
    QCoro::Task<Ergebnis> belasten(QString adresse, bool istFehler, QString kanal);

private:
    QCoro::Task<std::optional<bool>> antwortet();
    Ergebnis wechsel(const QString &adresse);

    AdressWahl &m_adressWahl;
    Frage m_frage;
    const Clock &m_clock;
    std::optional<QFuture<std::optional<bool>>> m_probe;
    qint64 m_probeStartMs = 0;
};

} // namespace tolvek
