#pragma once

#include "support/fixtures.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace tolvek::test {

/// Vault ids, keys and a blob as the user's other devices compute them.
inline const nlohmann::json &knownAnswers()
{
    static const nlohmann::json answers =
        nlohmann::json::parse(fixture(QStringLiteral("sync/known_answers.json")).toStdString(), nullptr, false);
    return answers;
}

inline QString knownText(const char *section, const char *key)
{
    return QString::fromStdString(knownAnswers().at(section).at(key).get<std::string>());
}

inline QByteArray knownHex(const char *section, const char *key)
{
    return QByteArray::fromHex(knownText(section, key).toLatin1());
}

} // namespace tolvek::test
