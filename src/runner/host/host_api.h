#pragma once

// The contract between the runner program and the application library App. Both sides are built from
// this header; the runner loads App at run time and checks the version before calling into it.

class QWidget;

namespace tolvek::host {
class ChannelRegistry;
}

/// Raised whenever the layout of TolvekHost or the meaning of the entry point changes.
#define TOLVEK_HOST_API_VERSION 7

/// Receives an exception that escaped an event handler, with its text.
extern "C" {
using TolvekErrorHandler = void (*)(const char *text);
}

/// Called once on the interface thread when the connection to the display has broken and the process is about to
/// end: App makes its last saves and notes why the program ends, synchronously and in bounded time. The event loop
/// never runs again, and nothing may draw or talk to the display (no window closes, no OpenGL).
extern "C" {
using TolvekDisplayLostHandler = void (*)();
}

/// What the runner hands to App: the window's content slot, the named-channel registry through which App
/// reaches the runner's plug-ins, the slot in which App installs its handler for exceptions that escape
/// event handlers (the runner owns the event loop and catches them there), and the slot in which App installs its
/// last saves for a lost display (the runner notices the loss).
struct TolvekHost
{
    int apiVersion;
    QWidget *contentSlot;
    tolvek::host::ChannelRegistry *channels;
    TolvekErrorHandler *errorHandler;
    TolvekDisplayLostHandler *displayLostHandler;
};

/// Exported by App: the contract version it was built against.
#define TOLVEK_APP_VERSION_SYMBOL "tolvek_app_api_version"
/// Exported by App: starts the application inside the host; 0 on success. App shows the host's window itself, once
/// its first screen is in the content slot, so that the window never appears empty.
#define TOLVEK_APP_ENTRY_SYMBOL "tolvek_app_main_v1"
/// Answers of the entry point when another start of the program holds the application folder: that start answered
/// that its window is on the screen now, or it gave no such answer (it hangs, or its window is gone). Nothing was
/// written either way.
#define TOLVEK_APP_ALREADY_RUNNING 3
#define TOLVEK_APP_ALREADY_RUNNING_UNREACHABLE 4
/// Answer of the entry point when the application folder cannot be written (the lock file cannot be made there).
#define TOLVEK_APP_FOLDER_UNUSABLE 5
/// Exported by App: what to tell the user about an answer of the entry point other than 0, in the user's language, as
/// UTF-8; valid until the next call.
#define TOLVEK_APP_START_TEXT_SYMBOL "tolvek_app_start_text_v1"
/// Exported by App, called once before the runner makes its first window: in TV mode App sets the interface scale
/// at which the screen is 540 logical pixels high and answers 1; otherwise 0, and the desktop's scale stays.
#define TOLVEK_APP_TV_SCALE_SYMBOL "tolvek_app_tv_scale_v1"

extern "C" {
using TolvekAppVersionFn = int (*)();
using TolvekAppEntryFn = int (*)(const TolvekHost *host);
using TolvekAppTvScaleFn = int (*)();
using TolvekAppStartTextFn = const char *(*)(int answer);
}
