/*
 * Names the plug-ins' channels and declares the functions that put a handler on them, all with one
 * signature so that the registration table can hold them as plain function pointers. Channels
 * without a desktop implementation share a template instead of having a function of their own.
 */
#pragma once

#include "plugin_registry.h"

namespace tolvek::runner {

// Named arrays, because a string literal cannot be the template argument that
// registerNotImplemented takes. The texts must match those the calling side uses.
inline constexpr char kDeviceInfoChannel[] = "tolvek/device_info";
inline constexpr char kFilePickerChannel[] = "tolvek/file_picker";
inline constexpr char kNotificationsChannel[] = "tolvek/notifications";
inline constexpr char kSecureStorageChannel[] = "tolvek/secure_storage";
inline constexpr char kVideoOutputChannel[] = "tolvek/video_output";
inline constexpr char kBarcodeScannerChannel[] = "tolvek/barcode_scanner";
inline constexpr char kPackageInfoChannel[] = "tolvek/package_info";
inline constexpr char kAudioRecorderChannel[] = "tolvek/audio_recorder";
inline constexpr char kPreferencesChannel[] = "tolvek/preferences";
inline constexpr char kUrlLauncherChannel[] = "tolvek/url_launcher";
inline constexpr char kKeepAwakeChannel[] = "tolvek/keep_awake";
inline constexpr char kWebViewChannel[] = "tolvek/webview";

void registerDeviceInfo(Registrar &registrar);
void registerFilePicker(Registrar &registrar);
void registerSecureStorage(Registrar &registrar);
void registerPackageInfo(Registrar &registrar);
void registerPreferences(Registrar &registrar);
void registerUrlLauncher(Registrar &registrar);
void registerKeepAwake(Registrar &registrar);

/// A plug-in without a desktop counterpart: its channel exists and answers every call "not implemented".
template <const char *Channel> void registerNotImplemented(Registrar &registrar)
{
    // The channel is fixed at compile time, so each instantiation is a function with the table's
    // signature.
    registrar.addMethodChannel(QString::fromLatin1(Channel),
                               [](const QString &, const QVariant &, std::shared_ptr<MethodResult> result) {
                                   result->notImplemented();
                               });
}

} // namespace tolvek::runner
