#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tolvek {

/// One customer's conversation as the supporter's inbox lists it.
struct ChatThread
{
    static constexpr qint64 kBaldTage = 7;

    QString accountKey;
    QString displayName;
    /// Unix seconds; 0: no expiry known.
    qint64 expiresAt = 0;
    QString lastBody;
    int unread = 0;

    /// The line expires within 7 whole days of `jetzt` (Unix seconds), or has expired; never without an expiry.
    bool expiringSoon(qint64 jetzt) const;

    /// The threads of a list answer (entries that are not objects skipped; none when "threads" is no list); none
    /// when the answer is no JSON object.
    static std::optional<QList<ChatThread>> ausAntwort(const QByteArray &body);
};

} // namespace tolvek
