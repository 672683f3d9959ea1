#pragma once

#include "core/models/live_channel.h"

#include <QList>
#include <QSet>
#include <functional>
#include <optional>

namespace tolvek {

/// Which quality variant of a channel the live player plays: where it starts, where it goes when no picture
/// comes, when playback stalls or after calm minutes. Pure rules over the channel's variants, best first.
namespace VariantWahl {

/// The rank of a variant: its measured picture height, -1 for RAW, else the height its name claims.
using Rang = std::function<int(const LiveChannel &)>;

/// `QualityVariants::autoRank` of the variant.
int autoRang(const LiveChannel &variante);

/// The variants among `passende` (channels of one group key, in list order): the first bundle, best first;
/// the channels themselves when they make no bundle.
QList<LiveChannel> ausGruppe(const QList<LiveChannel> &passende);

/// The variant a tune starts on, or none to keep what plays: the hand pick when no variant takes part in the
/// automatic choice; else, with bundling on and no variant chosen yet, the middle one of the automatic
/// variants (of all variants when none is automatic).
std::optional<LiveChannel> start(const QList<LiveChannel> &alle, const QList<LiveChannel> &automatisch, qint64 handWahl,
                                 bool buendeln, bool schonGewaehlt);

/// The next variant when no picture comes: the best automatic one not tried since the last picture.
std::optional<LiveChannel> ausweichen(const QList<LiveChannel> &automatisch, const QSet<qint64> &versucht);

/// Where stalls step to from `jetzt`: the best lower variant, else the lowest higher one, else the first
/// RAW one; none that was given up already.
std::optional<LiveChannel> runter(const QList<LiveChannel> &automatisch, const LiveChannel &jetzt,
                                  const QSet<qint64> &aufgegeben, const Rang &rang = autoRang);

/// One step up from `jetzt`: the lowest automatic variant ranked above it.
std::optional<LiveChannel> hoch(const QList<LiveChannel> &automatisch, const LiveChannel &jetzt,
                                const Rang &rang = autoRang);

} // namespace VariantWahl

} // namespace tolvek
