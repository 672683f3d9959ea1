#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tolvek {

/// The device's hardware decoders. This platform offers no decoder list: every answer is "unknown".
class CodecInventar : public Seam<CodecInventar>
{
public:
    virtual ~CodecInventar() = default;
    /// Whether a hardware decoder path is recommended for films; unknown here.
    virtual QCoro::Task<std::optional<bool>> exoPlayerEmpfohlen() { co_return std::nullopt; }
    /// Whether a hardware decoder handles `mime` (with 10 bit when asked); unknown here.
    virtual QCoro::Task<std::optional<bool>> kannHardware(QString mime, bool zehnBit = false)
    {
        Q_UNUSED(mime);
        Q_UNUSED(zehnBit);
        co_return std::nullopt;
    }
};

} // namespace tolvek
