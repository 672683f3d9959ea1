/*
 * Keeps the preferences as one map, in memory and in a file, and serves them over a channel. The
 * file is read once, when the plug-in is registered; later reads come from memory, and each change
 * writes the whole map anew. Memory takes over a change only after the file has it, and the caller
 * learns by true or false whether that worked.
 */
#include "plugins/plugins.h"

#include "host/method_codec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace tolvek::runner {

namespace {

// Stored in the channel codec itself, which keeps the value types (bool, int, double, text, lists).
class PreferencesFile
{
public:
    // A missing or undecodable file, or one whose value is not a map, gives empty preferences.
    PreferencesFile()
    {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // QSaveFile creates no folders, so without this the first change could not be saved.
        QDir().mkpath(dir);
        m_path = dir + QStringLiteral("/preferences.bin");
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly))
            m_values = host::MethodCodec::decodeValue(file.readAll()).value_or(QVariant()).toMap();
    }

    const QVariantMap &values() const { return m_values; }

    bool update(const std::function<void(QVariantMap &)> &change)
    {
        // Changed on a copy: a failure at any step below leaves m_values as it was.
        QVariantMap next = m_values;
        change(next);
        const host::MethodCodec::Encoded encoded = host::MethodCodec::encodeValue(next);
        QSaveFile file(m_path);
        if (!encoded.ok() || !file.open(QIODevice::WriteOnly))
            return false;
        // QSaveFile remembers a failed write and then refuses the commit; until the commit the
        // former file stays in place.
        file.write(encoded.bytes);
        if (!file.commit())
            return false;
        m_values = std::move(next);
        return true;
    }

private:
    QString m_path;
    QVariantMap m_values;
};

} // namespace

void registerPreferences(Registrar &registrar)
{
    auto prefs = std::make_shared<PreferencesFile>();
    registrar.addMethodChannel(
        QString::fromLatin1(kPreferencesChannel),
        [prefs](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result) {
            const QVariantMap args = arguments.toMap();
            const QString key = args.value(QStringLiteral("key")).toString();
            if (method == QLatin1String("getAll"))
                return result->success(prefs->values());
            // An empty key falls through to the end and is answered as not implemented.
            if (method == QLatin1String("set") && !key.isEmpty()) {
                const QVariant value = args.value(QStringLiteral("value"));
                return result->success(prefs->update([&](QVariantMap &m) { m.insert(key, value); }));
            }
            if (method == QLatin1String("remove") && !key.isEmpty())
                return result->success(prefs->update([&](QVariantMap &m) { m.remove(key); }));
            if (method == QLatin1String("clear"))
                return result->success(prefs->update([](QVariantMap &m) { m.clear(); }));
            result->notImplemented();
        });
}

} // namespace tolvek::runner
