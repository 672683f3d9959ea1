#pragma once

#include "core/xtream/provider_seams.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

struct XtreamConfig;

/// The catalogue of a Stalker middleware portal. The source presents itself to the portal as a MAG set-top
/// box known by its MAC address, fetches a token by handshake and reads channels, genres and the pages of
/// films and series. Streams are handed out as wrapped "stalker://" addresses, because the portal makes the
/// real, short-lived address only on request; `resolve` does that just before playback.
///
/// Token and lists are kept per portal and MAC for the whole process, until `forget`; callers who ask for a
/// list while it is read share that one reading. A portal that cannot be reached, refuses the device or
/// answers something that is not its kind of reply gives a failure, never an empty catalogue, and nothing is
/// kept, so the next call tries again. `resolve` gives the address as it came when no link can be had.
class StalkerSource final : public CatalogSource
{
public:
    /// Replies beyond this are refused: the channel list of a large portal fits many times over.
    static constexpr qint64 kMaxReplyBytes = 64ll * 1024 * 1024;
    /// The most pages of films or series read, whatever total the portal claims.
    static constexpr int kMaxPages = 400;

    /// How much of one list is read at most. Past it the list is shown as far as it was read, and read again
    /// next time, like a list cut short by a failure.
    struct Limits
    {
        qsizetype items = 1'000'000;
        /// Summed over the pages of films or series.
        qint64 bytes = 256ll * 1024 * 1024;
    };

    /// The portal address is the configuration's `baseUrl`, the MAC address its `username`: twelve hexadecimal
    /// digits, in pairs separated by colons or dashes, or not at all. With any other MAC every list fails without a
    /// request.
    explicit StalkerSource(const XtreamConfig &config);
    StalkerSource(const XtreamConfig &config, Limits limits);
    ~StalkerSource() override;

    QCoro::Task<ProviderResult<QList<VodCategory>>> categoriesFor(QString kindWord) override;
    QCoro::Task<ProviderResult<QList<LiveChannel>>> getLiveStreams() override;
    QCoro::Task<ProviderResult<QList<VodItem>>> getVodStreams() override;
    QCoro::Task<ProviderResult<QList<SeriesItem>>> getSeries() override;
    QCoro::Task<ProviderResult<QList<Episode>>> episodesOf(qint64 seriesId) override;

    /// The playable address of a wrapped one; any other address comes back unchanged. A wrapped address the portal
    /// makes no link for fails with the reason: the portal could not be reached (the transport's failure), or it
    /// answered without a link.
    QCoro::Task<ProviderResult<QString>> createLink(QString address);

    static bool isWrapped(const QString &address);
    /// "stalker://" and the URL-safe Base64 of the command, or of command, "|" and episode.
    static QString wrap(const QString &command, const std::optional<QString> &episode = std::nullopt);
    /// Drops every kept token and list (when the user switches to another playlist); a reading under way then
    /// keeps nothing.
    static void forget();
    /// Whether `mac` (trimmed, any case) is a MAC address the source sends to a portal.
    static bool isValidMac(const QString &mac);
    /// `mac` as the portal receives it: upper case, its pairs joined by colons as a set-top box sends them; none
    /// for a MAC that is not valid.
    static std::optional<QString> portalMac(const QString &mac);

    /// Makes the facade use this source for portal accesses and lets a playlist switch drop what it keeps.
    static void anmelden();

    struct Portal;

private:
    std::shared_ptr<Portal> m_portal;
};

} // namespace tolvek
