#pragma once

#include "core/update/update_info.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tolvek {

class UpdateService;

/// Offers the update `entry` over the screen `context` and installs it when the user agrees; a mandatory entry
/// goes to the mandatory dialog instead. True only when the installer was started.
QCoro::Task<bool> promptUpdateInstall(QWidget *context, UpdateInfo entry);
QCoro::Task<bool> promptUpdateInstall(QWidget *context, UpdateInfo entry, UpdateService &service);

/// Starts the mandatory install loop and shows the dialog that the user cannot close until the loop ends.
QCoro::Task<bool> zeigePflichtUpdate(QWidget *context);
QCoro::Task<bool> zeigePflichtUpdate(QWidget *context, UpdateService &service);

} // namespace tolvek
