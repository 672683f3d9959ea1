#pragma once

#include "core/profiles/profile.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace tolvek {

/// Asks for a four-digit PIN in a modal dialog over the window of `context`; with `confirm` a second field asks
/// for it again. Answers the PIN, or none when the dialog is cancelled, dismissed, or `context` goes away.
QCoro::Task<std::optional<QString>> promptPin(QWidget *context, QString title, bool confirm = false,
                                              Clock &clock = Clock::system(),
                                              Scheduler &scheduler = Scheduler::system());

/// True when the profile has no PIN (no dialog) or its PIN was entered. A wrong PIN is shown as a notice while
/// `context` still exists; cancelling is silent.
QCoro::Task<bool> verifyProfilePin(QWidget *context, Profile profile, Clock &clock = Clock::system(),
                                   Scheduler &scheduler = Scheduler::system());

/// True when there are no guards (nothing is protected) or the PIN of any guard was entered; callers pass
/// `pinWaechter` of all profiles. One guard is asked for by name.
QCoro::Task<bool> verifyAdultPin(QWidget *context, QList<Profile> guards, Clock &clock = Clock::system(),
                                 Scheduler &scheduler = Scheduler::system());

} // namespace tolvek
