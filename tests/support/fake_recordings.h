#pragma once

#include "core/recording/scheduled_recording_service.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tolvek::test {

/// A recording that runs until the test or the user stops it; `melde` reports progress.
class FakeRecordingTask final : public RecordingTask
{
public:
    QString pfad;
    QDateTime beginn;
    RecordingProgress stand;
    QStringList aufrufe;

    QString path() const override { return pfad; }
    QDateTime start() const override { return beginn; }
    RecordingProgress progress() const override { return stand; }
    void stop() override { beenden(u"stop"); }
    void stopAndDelete() override { beenden(u"stopAndDelete"); }

    void melde(qint64 bytes, RecordingState state = RecordingState::running)
    {
        stand = {state, bytes};
        emit progressChanged(stand);
    }

private:
    void beenden(QStringView wie)
    {
        aufrufe << wie.toString();
        melde(stand.bytes, RecordingState::finished);
    }
};

/// Records every `schedule` call and starts a `FakeRecordingTask` as the service does: only when the start is not
/// after the end, and only while `starten` is set.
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
    std::vector<std::unique_ptr<FakeRecordingTask>> tasks;

    QCoro::Task<RecordingTask *> schedule(QString channelName, qint64 streamId, QString streamUrl, QString title,
                                          QDateTime start, QDateTime end) override
    {
        auftraege.append({channelName, streamId, streamUrl, title, start, end});
        if (!starten || end <= start)
            co_return nullptr;
        auto task = std::make_unique<FakeRecordingTask>();
        task->pfad = QStringLiteral("/aufnahmen/%1.ts").arg(title);
        task->beginn = start;
        tasks.push_back(std::move(task));
        co_return tasks.back().get();
    }
};

} // namespace tolvek::test
