#pragma once

#include <QtGlobal>
#include <optional>

namespace tolvek {

/// How the live player spaces its retries of a stream that gives no picture or fails: how long a server charged
/// with failures keeps the stream from being given up, and the spacing of reconnects and fallbacks. The waits
/// between no-picture retries are `LiveBildUhr`'s. Times are monotonic milliseconds.
class LiveNeuversuch
{
public:
    static constexpr qint64 kReconnectAbstandMs = 3'000;
    static constexpr qint64 kFallbackAbstandMs = 3'000;

    /// The stream's server was charged with a failure at `jetztMs`; the first charge of a tune counts.
    void belastet(qint64 jetztMs);
    /// A tune, a move to another address or the archive: no charge holds any more.
    void entlastet() { m_belastetSeitMs.reset(); }
    /// The server is charged and the address choice, which has a replacement, has not had its time to move away
    /// from it yet.
    bool adresseKannNochWechseln(qint64 jetztMs, bool hatErsatz) const;

    /// Whether a fallback may come now: a no-picture verdict and an engine error of one opening make one. It counts
    /// as made when allowed.
    bool fallbackErlaubt(qint64 jetztMs);
    /// A tune: the next fallback may come at once.
    void fallbackFrei() { m_letzterFallbackMs.reset(); }

    /// How long a reconnect at `jetztMs` waits: reconnects are at least 3 seconds apart.
    qint64 reconnectWarten(qint64 jetztMs) const;
    void reconnectBeginnt(qint64 jetztMs) { m_letzterReconnectMs = jetztMs; }

private:
    std::optional<qint64> m_belastetSeitMs;
    std::optional<qint64> m_letzterFallbackMs;
    std::optional<qint64> m_letzterReconnectMs;
};

} // namespace tolvek
