#pragma once

#include "core/support/audio_rekorder.h"
#include "core/support/sprach_anhang.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

/// One voice message from the microphone: recorded into a file of its own (mode 0600) in the voice player's private
/// temporary folder, ended by `stop` after at most 60 seconds, or thrown away. The file lives only while the
/// recording runs: `stop` reads and deletes it, `abbrechen` deletes it.
class SprachAufnahme : public QObject
{
public:
    static constexpr qint64 kGrenzeMs = 60'000;
    static constexpr int kHoechstSekunden = 60;
    /// A file this small holds no speech, only the container's frame.
    static constexpr qint64 kMindestBytes = 200;
    static inline const QString kMime = QStringLiteral("audio/mp4");

    using Fabrik = std::function<std::unique_ptr<AudioRekorder>()>;

    explicit SprachAufnahme(std::unique_ptr<AudioRekorder> rekorder, const Clock &clock = Clock::system(),
                            Scheduler &scheduler = Scheduler::system());
    ~SprachAufnahme() override;

    /// Where this program's recorders come from; none (the plain default) when it cannot record at all. `bereit`,
    /// when given, answers whether the source can make recorders on this installation (its module loads).
    static void setFabrik(Fabrik fabrik, std::function<bool()> bereit = {});
    /// Whether recordings can be made: a source is set and ready.
    static bool verfuegbar();
    /// Whether the program has a source of recorders that this installation lacks a part of (the module does not
    /// load), which the user is told.
    static bool bausteinFehlt();
    /// A recording with a new recorder of the program; none without one.
    static std::unique_ptr<SprachAufnahme> neu(const Clock &clock = Clock::system(),
                                               Scheduler &scheduler = Scheduler::system());

    /// Starts recording; `beiGrenze` runs when 60 seconds are up. False without a microphone or when the recorder
    /// does not start.
    bool start(std::function<void()> beiGrenze);
    /// Whole seconds recorded so far.
    int sekunden() const;
    /// Ends the recording and gives it; none when it is shorter than a second or failed.
    QCoro::Task<std::optional<SprachAnhang>> stop();
    /// Ends the recording and deletes its file; errors are ignored.
    void abbrechen();
    /// Cancels the limit and releases the recorder.
    void dispose();

    /// The file recorded into; empty before the start.
    QString pfad() const { return m_pfad; }

private:
    /// Creates a new empty file (0600) in the private folder; none when that is not possible.
    std::optional<QString> neueDatei(QString &fehler) const;
    void uhrAnhalten();

    std::unique_ptr<AudioRekorder> m_rekorder;
    const Clock &m_clock;
    SingleShot m_grenze;
    QString m_pfad;
    std::optional<qint64> m_beginnMs;
    std::optional<qint64> m_endeMs;
};

} // namespace tolvek
