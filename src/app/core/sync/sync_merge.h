#pragma once

#include "core/sync/vault_document.h"

#include <QSet>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace tolvek {

/// The rules that join the synchronised files of this device (`local`) with another set (the vault's, or
/// profiles chosen for import). Pure functions over texts: no files, no state. Every decision rests on the change
/// stamps the writers put into the files, so the newer stamp wins whichever device merges first; equal stamps
/// keep the local side. A side that does not decode leaves the local text as it is; entries of the wrong shape
/// are skipped: the texts come from any holder of the sync key.
namespace SyncMerge {

/// Both sets joined file by file, the other's order first; the data files of deleted profiles are left out.
SyncFiles mergeAll(const SyncFiles &local, const SyncFiles &other);
/// "profiles.json": the profiles of both joined one by one.
QString mergeProfiles(const QString &local, const QString &other);
/// One profile object of both sides, `a` and `b` their "at" stamps: field by field by their "fAt" stamps.
nlohmann::ordered_json mergeProfilFelder(const nlohmann::ordered_json &local, const nlohmann::ordered_json &other,
                                         qint64 a, qint64 b);
/// "profile_<id>.json": settings, list preferences, watch progress and the id lists each by their stamps.
QString mergeProfileData(const QString &local, const QString &other);
/// "category_order_<id>.json": section by section, or the newer whole text for the flat form.
QString mergeKategorien(const QString &local, const QString &other);
/// The text with the newer top-level "at"; a text that does not decode always loses.
QString newerOf(const QString &local, const QString &other);
/// "vpn.json": the profiles by their stamps; the settings of the side whose profile was newer.
QString mergeVpn(const QString &local, const QString &other);
/// The ids of the deleted profiles of a "profiles.json" text; none when it does not decode.
QSet<QString> tombstonedIds(const QString &profiles);
/// Of two entries of one profile id in one list, whether the later entry stands for the id: the newer "at" wins,
/// on a tie the tombstone. A list that holds an id twice (a damaged file, any holder of the sync key) keeps one.
bool laterEntryWins(qint64 firstAt, bool firstDeleted, qint64 laterAt, bool laterDeleted);
/// The profile objects of a list that have a text id, one per id at the place of its first entry (`laterEntryWins`).
nlohmann::ordered_json uniqueProfiles(const nlohmann::ordered_json &profiles);

} // namespace SyncMerge

} // namespace tolvek
