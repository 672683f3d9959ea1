#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace tolvek {

/// One audio or subtitle track of the current stream. Subtitle tracks carry only id, title and language.
struct MediaTrackInfo
{
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;
    std::optional<QString> codec;
    std::optional<QString> channels; ///< the engine's channel-layout text, e.g. "5.1(side)"
    std::optional<int> channelCount;

    /// The text the track menus show: language, codec and channels, and the title when it adds something.
    QString label() const;

    bool operator==(const MediaTrackInfo &) const = default;
};

/// The selectable tracks of the current stream. A selected id is none when the engine chooses
/// automatically or the track kind is off.
struct PlayerTracks
{
    QList<MediaTrackInfo> audio;
    QList<MediaTrackInfo> subtitles;
    std::optional<QString> selectedAudio;
    std::optional<QString> selectedSubtitle;

    bool operator==(const PlayerTracks &) const = default;
};

/// The value the track menus use for the entry that switches subtitles off.
inline const QString kUntertitelAus = QStringLiteral("__untertitel_aus__");

} // namespace tolvek

Q_DECLARE_METATYPE(tolvek::PlayerTracks)
