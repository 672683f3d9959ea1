#pragma once

#include "core/models/epg_entry.h"
#include "features/shared/antwort_dialog.h"

class QPushButton;

namespace tolvek {

class Clock;

/// The details of a programme of the guide, as a sheet over the bottom of the window: its title, channel and
/// time, its description, and the buttons to watch the channel and, before the programme's end, to record it
/// now or at its start. Watching answers `kWatch`; the record button leaves the sheet open and rests after its
/// press, so that its caller arranges the recording once and then closes the sheet.
class EpgProgrammeSheet final : public AntwortDialog
{
public:
    static inline const QString kWatch = QStringLiteral("watch");
    static constexpr int kDescriptionHeight = 220;

    EpgProgrammeSheet(QWidget *requester, const QString &channelName, const EpgEntry &entry, const Clock &clock);

    /// None for a programme that has ended.
    QPushButton *recordButton() const { return m_record; }

private:
    QPushButton *m_record = nullptr;
};

} // namespace tolvek
