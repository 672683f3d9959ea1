#pragma once

#include "core/net/http_types.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tolvek {

class Clock;

/// The guides of the maker's help server in the user's language: the topic list and the sections of one topic,
/// through a client of its own (the system's certificate checks, no application token, a small body cap) and a
/// process-wide cache that serves every successful answer for an hour. It never throws: a failure comes back with
/// its reason.
class HilfeClient
{
public:
    struct Thema
    {
        QString id;
        QString titel;
        QString unter;
        QString symbol;
    };
    struct Absatz
    {
        /// "merk", "liste", "paare", "text", "bild", or whatever else the server sends.
        QString art;
        QString text;
        QStringList punkte;
        /// Label and text.
        QList<std::pair<QString, QString>> paare;
        QString url;
        QString urlHandy;
        QString unter;
    };
    struct Abschnitt
    {
        QString titel;
        QList<Absatz> absaetze;
    };
    /// Why a load failed: the server said so (`server`: its message, "Unbekannter Fehler" without one, "Unerwartete
    /// Antwort" for an answer that is no JSON object), or the transport failed (`art`), or the body could not be read.
    struct Fehler
    {
        bool server = false;
        std::optional<HttpFehlerArt> art;
        QString text;
    };
    template <typename T> struct Ergebnis
    {
        T wert{};
        std::optional<Fehler> fehler;
        bool ok() const { return !fehler; }
    };
    using Themen = Ergebnis<QList<Thema>>;
    using Inhalt = Ergebnis<QList<Abschnitt>>;

    static constexpr int kVerbindenMs = 10'000;
    static constexpr int kEmpfangenMs = 10'000;
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    /// How long a cached answer is served, the full hour included.
    static constexpr qint64 kHaltbarUs = 3'600'000'000;
    /// Answers kept at most (a topic list per language and the topics read); the oldest makes room.
    static constexpr int kMaxGemerkt = 32;

    struct Optionen
    {
        /// The server's origin; the maker's server when empty.
        QString origin;
        /// The roots to trust; none: the system's.
        std::optional<QList<QSslCertificate>> wurzeln;
        /// The clock of the cache; none: the system's.
        Clock *clock = nullptr;
    };

    /// The program's client, made on first use.
    static HilfeClient &instance();
    HilfeClient();
    explicit HilfeClient(Optionen optionen);
    ~HilfeClient();
    HilfeClient(const HilfeClient &) = delete;
    HilfeClient &operator=(const HilfeClient &) = delete;

    QString origin() const;
    /// The language the guides are asked in: the application's language in force.
    static QString sprache();

    QCoro::Task<Themen> themenLaden();
    QCoro::Task<Inhalt> themaLaden(QString id);

    /// Forgets every cached answer (the language changed).
    static void cacheLeeren();

private:
    struct Abruf;
    QCoro::Task<Abruf> abrufen(QString query, QString key);

    struct Teile;
    std::unique_ptr<Teile> m_teile;
};

} // namespace tolvek
