#pragma once

#include "core/config/source_kind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek {

/// The longest one request to the provider may take, however steadily its server keeps sending; the receive
/// time-outs only count the silence between pieces, so a server that trickles its answer would hold a list open
/// for ever. A list of 10^5 channels, some 40 MB, arrives within it at 1.1 Mbit/s.
inline constexpr int kAnbieterFristMs = 300'000;

/// The access data of the current source, as the settings store hands it out. A plain value: the facade
/// copies it and never changes it.
struct XtreamConfig
{
    /// The address the failover currently selects (else the stored main host); the portal for Stalker.
    QString baseUrl{};
    /// For a Stalker portal the device's MAC address.
    QString username{};
    QString password{};
    SourceKind kind = SourceKind::xtream;
    /// The playlist address of an M3U access.
    QString m3uUrl{};
    /// Every configured server address, trimmed and non-empty.
    QStringList alleAdressen{};

    /// Whether there is another address to move to.
    bool hatErsatz() const { return alleAdressen.size() >= 2; }
};

/// The provider account as the player API reports it.
struct XtreamAccount
{
    std::optional<QString> status{};
    /// Local time; none when the account does not expire.
    std::optional<QDateTime> expiresAt{};
    bool trial = false;
    std::optional<int> activeConnections{};
    std::optional<int> maxConnections{};

    /// What callers get when the reply says nothing usable: every field empty.
    static XtreamAccount fallback() { return {}; }
};

} // namespace tolvek
