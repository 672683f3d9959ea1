#pragma once

#include "core/vpn/vpn_profile.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace tolvek {

/// The dialog that adds or edits one VPN access: name, OpenVPN configuration (typed, pasted or loaded from a file),
/// user and password of the service.
namespace VpnProfilDialog {

/// The largest configuration file that is loaded.
inline constexpr qint64 kDateiMax = 1 << 20;

/// Opens the dialog over `anfrager` for `profil` (none: a new access) and waits: the access to store, none when it
/// was cancelled or its configuration is blank. A new access gets the current time in microseconds, written in base
/// 36, as its id.
QCoro::Task<std::optional<VpnProfile>> bearbeiten(QWidget *anfrager, std::optional<VpnProfile> profil);

/// The text of a configuration file: UTF-8 of at most `kDateiMax` bytes; none when it cannot be read, is larger or
/// is no UTF-8. Reads the disk: call it off the interface thread.
std::optional<QString> dateiLesen(const QString &pfad);
/// The name a loaded file gives an unnamed access: its file name without a trailing ".ovpn" in any case.
QString nameAusDatei(const QString &pfad);

} // namespace VpnProfilDialog

} // namespace tolvek
