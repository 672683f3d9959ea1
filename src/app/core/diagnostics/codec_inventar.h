#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tolvek {

class L;

/// One decoder the platform lists.
struct CodecEintrag
{
    QString mime;
    bool hardware = false;
    bool softwareOnly = false;
    bool zehnBit = false;
    int maxBreite = 0;
    int maxHoehe = 0;
};

/// The device's video and audio decoders. The platform side is the plain default of this platform, which offers no
/// decoder list: every question answers "unknown" and the summary is empty. The judging works on any given list.
class CodecInventar : public Seam<CodecInventar>
{
public:
    virtual ~CodecInventar() = default;

    /// The platform's decoders, read once and kept; none here.
    virtual QCoro::Task<QList<CodecEintrag>> laden() { co_return QList<CodecEintrag>{}; }
    /// Whether a hardware decoder handles `mime` (with 10 bit when asked); unknown while the list is empty.
    virtual QCoro::Task<std::optional<bool>> kannHardware(QString mime, bool zehnBit = false);
    /// Whether a hardware decoder path is recommended for films: HEVC in hardware, else H.264; unknown without a list.
    virtual QCoro::Task<std::optional<bool>> exoPlayerEmpfohlen();
    /// One line per named video and audio format in the language in force; empty without a list.
    QCoro::Task<QStringList> zusammenfassung();

    static std::optional<bool> kannHardwareIn(const QList<CodecEintrag> &liste, const QString &mime, bool zehnBit);
    static QStringList zusammenfassungAus(const QList<CodecEintrag> &liste, const L &texte);
};

} // namespace tolvek
