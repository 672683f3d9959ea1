#pragma once

#include "core/utils/async_mutex.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class Scheduler;
class SecretStore;

/// A secret as a store keeps it in memory: the opened text, and, while that text could not be opened, the
/// sealed text as it was read. Writing it back unchanged keeps a value that a run without the key cannot read;
/// assigning a new text drops the kept one.
class SealedValue
{
public:
    SealedValue() = default;
    SealedValue(QString text) : m_text(std::move(text)) {}

    SealedValue &operator=(QString text)
    {
        m_text = std::move(text);
        m_unopened.clear();
        return *this;
    }

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    /// The stored sealed text that could not be opened; empty when the value was opened or assigned.
    const QString &unopened() const { return m_unopened; }

    bool operator==(const SealedValue &other) const = default;

private:
    friend class Geheimfach;
    QString m_text;
    QString m_unopened;
};

/// Seals short secrets for files as "g1:" + base64(nonce, ciphertext, tag) with AES-256-GCM under a key kept
/// in the secure key store. Never fails toward its callers: without a key, values stay plain and sealed values
/// read as empty.
class Geheimfach
{
public:
    static Geheimfach &instance();

    /// Opens (or, when the store has no entry yet, creates) the key once per process; later calls return at once.
    QCoro::Task<void> oeffnen();
    /// The sealed form of `text`; "" for "", and the text itself when there is no key or it is sealed already: it
    /// opens under the key, or it has the whole sealed form (`hatSiegelForm`). A plain text that merely begins
    /// with the prefix is sealed like any other.
    QCoro::Task<QString> verschliessen(QString text);
    /// The plain text of a sealed value; a plain text comes back unchanged, an unreadable sealed one as "".
    QCoro::Task<QString> aufschliessen(QString text);
    /// Whether `text` begins with the prefix of a sealed value; only opening it tells whether it is one.
    static bool istVerschlossen(const QString &text);
    /// The prefix followed by base64 of at least a nonce and a tag: a value sealed on some device.
    static bool hatSiegelForm(const QString &text);

    /// Opens a value read from a file, keeping its sealed text when it cannot be opened.
    QCoro::Task<SealedValue> openStored(QString stored);
    /// The text to write for a value: the kept sealed text while it could not be opened, else its sealed form.
    QCoro::Task<QString> sealForStorage(SealedValue value);

    /// Whether a key is open, so that values are sealed.
    bool hatSchluessel() const { return m_key.has_value(); }

    /// Replaces the key store (tests install a fake) and the scheduler of its time-out (nullptr: the event loop's
    /// timers), and forgets the key and the opening attempt.
    void setStore(std::shared_ptr<SecretStore> store, Scheduler *scheduler = nullptr);

    /// Answers whether any sealed value is stored on disk. While one is, a store that says "not found" counts as
    /// failing: a key ring whose unlock prompt was dismissed answers that way too, and a new key would make every
    /// stored value unreadable for good. Without a check, "not found" means a first run.
    using SealedValuesCheck = std::function<bool()>;
    void setSealedValuesCheck(SealedValuesCheck check);
    /// Whether the file or its backup copy holds a sealed value.
    static bool fileHoldsSealedValue(const QString &path);

    /// How long the key store may take to answer a read or a write. A locked key ring whose unlock prompt nobody
    /// answers would otherwise hold the start before the first screen for good; it then counts as unusable.
    static constexpr qint64 kSpeicherFristMs = 20'000;

    static inline const QString kPrefix = QStringLiteral("g1:");
    static inline const QString kEntryName = QStringLiteral("bezaud_aygjxtvryzmyb_j0");

private:
    Geheimfach();
    QCoro::Task<QString> openKey();
    /// The plain text of a value in the sealed form; none without a key or when it does not open.
    std::optional<QString> oeffne(const QString &text) const;

    std::shared_ptr<SecretStore> m_store;
    Scheduler *m_scheduler;
    SealedValuesCheck m_sealedValuesCheck;
    std::optional<QByteArray> m_key;
    bool m_attempted = false;
    AsyncMutex m_opening;
};

} // namespace tolvek
