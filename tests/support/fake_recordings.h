#pragma once

#include "core/recording/scheduled_recording_service.h"
#include "core/utils/clock.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tolvek::test {

/// A recording that runs until the test or the user stops it; `melde` reports progress, a stop ends it `done`.
class FakeRecordingTask final : public RecordingTask
{
public:
    FakeRecordingTask(QString pfad, QDateTime beginn)
        : RecordingTask(QString(), RecordingType::live, std::move(pfad), std::move(beginn), QString())
    {}

    QStringList aufrufe;

    void stop() override { beenden(u"stop"); }
    void stopAndDelete() override { beenden(u"stopAndDelete"); }

    void melde(qint64 bytes, RecordingState state = RecordingState::running) { publish({state, bytes}); }

private:
    void beenden(QStringView wie)
    {
        aufrufe << wie.toString();
        melde(progress().bytes, RecordingState::done);
    }
};

/// Records every `schedule` call and answers as the service does: a start that has come (and an end still ahead)
/// starts a `FakeRecordingTask`, a later one is armed. With `starten` off a start fails for `grund`; with
/// `verfuegbar` off every call answers "not available".
class FakeScheduledRecordings final : public ScheduledRecordingService
{
public:
    struct Auftrag
    {
        QString channelName;
        qint64 streamId = 0;
        QString streamUrl;
        QString title;
        QDateTime start;
        QDateTime end;
    };
    QList<Auftrag> auftraege;
    bool starten = true;
    bool verfuegbar = true;
    QString grund;
    /// The clock the fake compares starts with; none: every start is taken as come.
    const Clock *uhr = nullptr;
    std::vector<std::unique_ptr<FakeRecordingTask>> tasks;

    QCoro::Task<RecordingOutcome> schedule(QString channelName, qint64 streamId, QString streamUrl, QString title,
                                           QDateTime start, QDateTime end) override
    {
        auftraege.append({channelName, streamId, streamUrl, title, start, end});
        if (!verfuegbar)
            co_return RecordingOutcome{};
        if (uhr && start > uhr->now())
            co_return RecordingOutcome::armed();
        if (!starten || end <= start)
            co_return RecordingOutcome::failed(grund);
        tasks.push_back(std::make_unique<FakeRecordingTask>(QStringLiteral("/aufnahmen/%1.ts").arg(title), start));
        co_return RecordingOutcome::started(tasks.back().get());
    }
};

} // namespace tolvek::test
