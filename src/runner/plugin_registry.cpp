/*
 * Stands between the byte messages of the channels and the plug-ins' handlers. An incoming message
 * is decoded into a method name and arguments, joined with its reply function in a shared result
 * and passed to the handler; the answer is encoded and goes back through that reply function. The
 * result holds the reply function only until the first answer, which keeps it to one answer per
 * call.
 */
#include "plugin_registry.h"

#include "host/method_codec.h"
#include "plugins/plugins.h"

namespace tolvek::runner {

MethodResult::~MethodResult()
{
    // After an answer m_reply is null, so only a result nobody answered sends the dropped
    // envelope.
    if (auto reply = std::exchange(m_reply, nullptr))
        reply(host::MethodCodec::encodeDropped());
}

void MethodResult::success(const QVariant &value)
{
    // Taken out before it is called: exchange leaves a certain null, so a second answer, even one
    // made from within reply, finds nothing to call.
    auto reply = std::exchange(m_reply, nullptr);
    if (!reply)
        return;
    const host::MethodCodec::Encoded envelope = host::MethodCodec::encodeSuccess(value);
    reply(envelope.ok() ? envelope.bytes
                        : host::MethodCodec::encodeError(QStringLiteral("bad_result"), envelope.error).bytes);
}

void MethodResult::error(const QString &code, const QString &message, const QVariant &details)
{
    auto reply = std::exchange(m_reply, nullptr);
    if (!reply)
        return;
    const host::MethodCodec::Encoded envelope = host::MethodCodec::encodeError(code, message, details);
    // Details the codec cannot carry are left out; code and message still reach the caller.
    reply(envelope.ok() ? envelope.bytes : host::MethodCodec::encodeError(code, message).bytes);
}

void MethodResult::notImplemented()
{
    // An empty byte array, not an encoded envelope, stands for "not implemented".
    if (auto reply = std::exchange(m_reply, nullptr))
        reply({});
}

void Registrar::addMethodChannel(const QString &channel, MethodHandler handler)
{
    m_channels.setHandler(
        channel, [handler = std::move(handler)](const QByteArray &message, host::ChannelRegistry::ReplyFn reply) {
            // Shared, since a handler may keep a copy and answer after it has returned; the last
            // copy to go runs the destructor.
            auto result = std::make_shared<MethodResult>(std::move(reply));
            const auto call = host::MethodCodec::decodeCall(message);
            if (!call) {
                result->error(QStringLiteral("bad_message"), QStringLiteral("undecodable method call"));
                return;
            }
            handler(call->method, call->arguments, result);
        });
}

void registerGeneratedPlugins(PluginRegistry &registry)
{
    struct Entry
    {
        const char *key;
        void (*registerWith)(Registrar &); // none: the registrar is asked for and released
    };
    static constexpr Entry kPlugins[] = {
        {"DeviceInfoPlugin", &registerDeviceInfo},
        {"FilePickerPlugin", &registerFilePicker},
        {"LocalNotificationsPlugin", &registerNotImplemented<kNotificationsChannel>},
        {"SecureStoragePlugin", &registerSecureStorage},
        {"MediaLibrariesPlugin", nullptr},
        {"VideoOutputPlugin", &registerNotImplemented<kVideoOutputChannel>},
        {"BarcodeScannerPlugin", &registerNotImplemented<kBarcodeScannerChannel>},
        {"PackageInfoPlugin", &registerPackageInfo},
        {"AudioRecorderPlugin", &registerNotImplemented<kAudioRecorderChannel>},
        {"PreferencesPlugin", &registerPreferences},
        {"UrlLauncherPlugin", &registerUrlLauncher},
        {"KeepAwakePlugin", &registerKeepAwake},
        {"WebViewPlugin", &registerNotImplemented<kWebViewChannel>},
    };
    for (const Entry &entry : kPlugins) {
        // Asked for in table order, also for the entry without a function; a null registrar skips
        // its plug-in.
        std::unique_ptr<Registrar> registrar = registry.registrarFor(QString::fromLatin1(entry.key));
        if (registrar && entry.registerWith)
            entry.registerWith(*registrar);
    }
}

} // namespace tolvek::runner
