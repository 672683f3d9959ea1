#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace tolvek {

/// Asks for the key that should trigger the player action `aktion` (its label): a dialog whose prompt holds the focus
/// and takes every key, Back and Escape included. The first key-down answers that key (as Qt reports it); releases
/// and repeats of a held key are swallowed. Only Cancel or a click beside the panel end it without a key.
QCoro::Task<std::optional<int>> tasteFangen(QWidget *context, QString aktion);

} // namespace tolvek
