#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace tolvek {

/// Asks for a provider's support code: an explanation and a field that types capitals, focused at once; "Connect"
/// or submitting the field answers its text, "Cancel" and Back answer none.
QCoro::Task<std::optional<QString>> anbieterCodeFragen(QWidget *requester);

} // namespace tolvek
