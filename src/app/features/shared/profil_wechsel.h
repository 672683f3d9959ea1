#pragma once

#include "core/profiles/profile.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace tolvek {

/// Lets the user choose another profile in a dialog over the window of `context` and checks its PIN. None when
/// there is nothing to switch: fewer than two profiles, the dialog dismissed, the active profile chosen, the
/// PIN not given, or `context` gone meanwhile.
QCoro::Task<std::optional<Profile>> profilWaehlen(QWidget *context, Clock &clock = Clock::system(),
                                                  Scheduler &scheduler = Scheduler::system());

/// `profilWaehlen`, then makes the chosen profile the active one.
QCoro::Task<> profilWechseln(QWidget *context, Clock &clock = Clock::system(),
                             Scheduler &scheduler = Scheduler::system());

} // namespace tolvek
