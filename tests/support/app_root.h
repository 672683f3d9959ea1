#pragma once

#include "root/navigator.h"

#include <QString>

namespace tolvek {
class IptvApp;
}

namespace tolvek::test {

class ScreenHarness;

/// The program's interface root (picture frame, route stack, navigator, messenger) filling the harness's window, on
/// its fake time, in the program's look and in `language`, with `first` as the first screen in place of the splash.
/// It lives as long as the harness's window.
IptvApp *showAppRoot(ScreenHarness &h, const Navigator::Route &first, const QString &language = QStringLiteral("en"));

/// The program's end: the window closes, then the interface root in it is taken down with its pages.
void endAppRoot(ScreenHarness &h);

} // namespace tolvek::test
