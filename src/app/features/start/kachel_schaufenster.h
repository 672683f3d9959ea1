#pragma once

#include "core/models/series_item.h"
#include "core/models/vod_item.h"
#include "core/profiles/media_progress.h"
#include "core/profiles/profile.h"
#include "core/utils/linked_hash.h"
#include "features/start/start_katalog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tolvek {

class Clock;

/// A film to continue, with how far it was watched.
struct KachelWeiter
{
    VodItem film;
    MediaProgress fortschritt;
};

/// What the tile start page shows below its tiles.
struct KachelSchaufenster
{
    /// The most entries a row keeps.
    static constexpr int kHoechstens = 20;

    QList<KachelWeiter> weiter;
    QList<VodItem> neueFilme;
    QList<SeriesItem> neueSerien;
    /// The first new film with a synopsis, else the first new film.
    std::optional<VodItem> held;
};

/// The share of a film that was watched: 0 without a known duration.
double kachelFortschritt(const MediaProgress &fortschritt);

/// "HH:mm" and "dd.MM.yyyy" of a local time, 24-hour clock, every part but the year two digits.
QString kachelUhrzeit(const QDateTime &zeit);
QString kachelDatum(const QDateTime &zeit);

/// Gathers the rows of `profil`: the films to continue (by `offen`, asked once the film list is there), its new
/// films and new series within its window, each at most 20, and the hero. A failure with the films leaves
/// everything empty, one with the series only the series. Nothing when `seite` is gone after one of the waits.
QCoro::Task<std::optional<KachelSchaufenster>>
kachelSchaufensterLaden(StartQuelle quelle, std::function<LinkedHash<qint64, MediaProgress>()> offen, Profile profil,
                        QString konto, const Clock *clock, QPointer<QObject> seite);

} // namespace tolvek
