#pragma once

#include "core/models/live_channel.h"
#include "core/utils/text_reihe.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tolvek {

/// Picture heights measured while streams played; they outrank the quality that a channel's name claims.
/// The stream-quality store of the metadata area installs itself here; until it does, the default knows no
/// measurement. Asked from worker threads too: the channel list groups its channels there.
class MeasuredHeights
{
public:
    virtual ~MeasuredHeights() = default;
    /// The last measured height in pixels, or none when the stream was never measured.
    virtual std::optional<int> heightOf(qint64 streamId) const = 0;

    static const MeasuredHeights &current();
    /// The source must outlive its installation; nullptr brings back the default.
    static void install(const MeasuredHeights *source);
};

/// The quality variants of one live channel, best first.
struct ChannelBundle
{
    /// Never empty.
    QList<LiveChannel> variants{};

    QString displayName() const;
    /// The labels of all variants in order, e.g. "FHD · HD · Standard · RAW".
    QString qualitySummary() const;
    /// The weakest variant that automatic switching may use: the last one not marked RAW (unless
    /// measured), else the last one.
    const LiveChannel &lowest() const;
};

/// Bundles as places in their channel list: bundle b holds the channels at `places[ends[b - 1]]` up to
/// `places[ends[b] - 1]` (from 0 for the first), best first. A million channels grouped so cost two numbers each
/// instead of a list per bundle.
struct BundlePlaces
{
    std::vector<quint32> places{};
    std::vector<quint32> ends{};
};

/// Recognises the entries of one channel in several picture qualities ("Das Erste HD", "DAS ERSTE 4K"),
/// ranks and bundles them. Markers match without regard to case and only as whole words, word characters
/// being ASCII letters, digits and the underscore.
class QualityVariants
{
public:
    QualityVariants() = delete;

    /// Replaces the small capitals that some providers write ("ʜᴅ") by the plain letters; nothing else.
    static QString translit(QStringView text);
    /// Where the variants of one channel meet: without markers, normalised like film titles but keeping the
    /// letters and digits of every script, so that channels in Cyrillic or Greek stay apart.
    static QString baseKey(QStringView name);
    /// The name for display without markers; case, accents and punctuation stay.
    static QString cleanName(QStringView name);
    /// 2160, 1080, 720, 480 or 0 by the highest marker in the name or the category name.
    static int rank(QStringView name, QStringView categoryName = {});
    static bool isRaw(QStringView name);
    /// "4K", "FHD", "HD", "SD" or "Standard", with " RAW" added for RAW names ("RAW" alone at level 0).
    static QString labelFor(QStringView name);
    /// The label of a `rank`: "4K", "FHD", "HD", "SD" or "Standard".
    static QString labelForRank(int rank);
    /// The measured height when known, else -1 for RAW names, else `rank`.
    static int autoRank(QStringView name, qint64 streamId);
    /// The `baseKey` of every channel, in order: the one place where the keys of a channel list are made.
    static TextReihe baseKeys(const QList<LiveChannel> &channels);
    /// Groups the channels by `baseKey` in order of first appearance, each best first, dropping entries
    /// that repeat a variant (same label and rank) of their channel.
    static QList<ChannelBundle> bundle(const QList<LiveChannel> &channels);
    /// The same with the keys already made, `keys[i]` being that of `channels[i]`.
    static QList<ChannelBundle> bundle(const QList<LiveChannel> &channels, const TextReihe &keys);
    /// The same grouping as places in `channels`.
    static BundlePlaces bundlePlaces(const QList<LiveChannel> &channels, const TextReihe &keys);
};

} // namespace tolvek
