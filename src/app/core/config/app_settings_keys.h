#pragma once

#include "core/config/app_settings.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace tolvek {

// The keys of "settings.json" and how each is read and written. One table drives reading, writing and the
// order of the keys in the file; only the settings store includes this header.

/// A sealed field at the top level of the file.
struct SealedSettingsKey
{
    const char *name;
    SealedValue AppSettings::*member;
};

/// The sealed fields at the top level of the file, in file order.
const QList<SealedSettingsKey> &sealedSettingsKeys();

/// The texts that go into the file for sealed values: the top-level fields by key, and every line's fields in
/// their order. The store seals them before the file is built.
struct SealedSettingsTexts
{
    QHash<QString, QString> fields;
    QList<QList<std::pair<QString, QString>>> playlists;
};

/// Whether `text` holds one JSON object, the only form the file may take.
bool isSettingsObject(const QString &text);

/// Reads every key of the file's text into `settings`. A missing key, null or a value of the wrong type keeps
/// the field as it is and disturbs no other key. Sealed fields are not set: their stored texts come back by key
/// (a missing one as empty), to be opened once the sealing key is there. The lines keep their fields sealed.
QHash<QString, QString> readSettingsKeys(AppSettings &settings, const QString &text);

/// The file's compact JSON text: every key in file order, sealed values taken from `sealed`.
QString settingsFileText(const AppSettings &settings, const SealedSettingsTexts &sealed);

} // namespace tolvek
