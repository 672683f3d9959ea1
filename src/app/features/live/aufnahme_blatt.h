#pragma once

#include "core/models/epg_entry.h"
#include "features/shared/antwort_dialog.h"

#include <array>
#include <optional>

namespace tolvek {

/// The live player's recording sheet over the bottom of the window: a heading with the channel, the running
/// programme (recorded until it ends) when there is one, and rows of fixed lengths. It answers `kSendung` for
/// the programme or the number of minutes of a row; dismissing it answers none.
class AufnahmeBlatt final : public AntwortDialog
{
public:
    static constexpr std::array<int, 5> kMinuten{30, 45, 60, 90, 120};
    static inline const QString kSendung = QStringLiteral("sendung");

    AufnahmeBlatt(QWidget *anfrager, const QString &kanal, const std::optional<EpgEntry> &laufend);
};

/// Asks whether a recording stopped within its first minute is deleted: answers "loeschen" or "behalten"; none
/// when it is dismissed.
class KurzeAufnahmeDialog final : public AntwortDialog
{
public:
    static inline const QString kLoeschen = QStringLiteral("loeschen");
    static inline const QString kBehalten = QStringLiteral("behalten");

    explicit KurzeAufnahmeDialog(QWidget *anfrager);
};

} // namespace tolvek
