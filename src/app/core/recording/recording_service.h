#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tolvek {

/// Recordings of live channels. Plain default until the recordings subsystem exists: no recordings folder,
/// no owners.
class RecordingService : public Seam<RecordingService>
{
public:
    virtual ~RecordingService() = default;
    /// The folder the recordings lie in; empty when there is none.
    virtual QCoro::Task<QString> recordingsDirectory() { co_return QString(); }
    /// The id of the profile that recorded `file`; none when its metadata names none.
    virtual QCoro::Task<std::optional<QString>> ownerOf(QString file)
    {
        Q_UNUSED(file);
        co_return std::nullopt;
    }
};

} // namespace tolvek
