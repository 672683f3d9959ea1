#pragma once

#include "core/support/sprach_anhang.h"
#include "core/utils/async_mutex.h"
#include "core/utils/observable.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class PlayerController;

/// Plays one voice message at a time on an audio-only engine player made on first use. The audio is written to a
/// file of its own in a private temporary folder, which is deleted when the playback stops; playback stops at the
/// end of the message, at the next message or on an error, not when the chat is left.
class SprachWiedergabe : public QObject
{
public:
    static SprachWiedergabe &instance();

    /// The id of the message that plays; none while nothing plays.
    Observable<std::optional<qint64>> &spielendeId() { return m_spielendeId; }

    /// Plays the attachment of message `id`, or stops when that message plays already.
    QCoro::Task<> spielen(qint64 id, SprachAnhang anhang);
    /// Stops whatever plays and deletes its file.
    QCoro::Task<> stop();

    /// Makes the player on first use; tests give a fake one. Drops the current player.
    using PlayerFabrik = std::function<std::unique_ptr<PlayerController>()>;
    void setPlayerFabrik(PlayerFabrik fabrik);

    static inline const QString kOrdner = kSprachOrdner;

private:
    SprachWiedergabe();
    QCoro::Task<> stopGesperrt();
    void fehlgeschlagen(const QString &fehler);
    /// Writes the audio to a new file in the private folder; none when that is not possible.
    std::optional<QString> schreiben(const SprachAnhang &anhang, QString &fehler) const;

    PlayerFabrik m_fabrik;
    std::shared_ptr<PlayerController> m_player;
    Observable<std::optional<qint64>> m_spielendeId;
    QString m_datei;
    QList<QMetaObject::Connection> m_abo;
    AsyncMutex m_reihe;
};

} // namespace tolvek
