#pragma once

#include "core/config/app_settings.h"
#include "support/screen_harness.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tolvek::test {

/// A television's harness or a pointer's, with the program's look and its settings loaded.
inline std::unique_ptr<ScreenHarness> appHarness(bool tv)
{
    auto h = tv ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>();
    h->useAppTheme();
    QCoro::waitFor(AppSettings::instance().load());
    AppSettings::instance().tvMode = tv; // the harness's, which loading replaced
    return h;
}

} // namespace tolvek::test
