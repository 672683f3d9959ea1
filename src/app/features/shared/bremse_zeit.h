#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace tolvek {

/// The moment until which a metadata source is paused, short, in the language of `context`: the time of day
/// when it is today, else the medium date, ", " and the time.
QString bremseZeitText(const QWidget *context, const QDateTime &moment, const Clock &clock = Clock::system());

} // namespace tolvek
