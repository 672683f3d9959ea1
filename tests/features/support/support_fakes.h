#pragma once

#include "core/support/support_service.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QStringList>

#include <optional>

namespace tolvek::test {

/// The support service as the notice, the badge and the chat meet it: a scripted conversation, seen marks
/// counted, and what was sent, each call with the account key it named.
class FakeSupport final : public SupportService
{
public:
    QCoro::Task<ChatAbruf> fetch(qint64 since) override
    {
        sinces.append(since);
        schluessel.append(accountKeyOverride());
        if (halten)
            co_await *halten;
        ++fertig;
        co_return antwort;
    }
    QCoro::Task<SupportKanal> schluesselTauschen(QString name) override
    {
        namen.append(name);
        schluessel.append(accountKeyOverride());
        co_return kanal;
    }
    QCoro::Task<bool> send(QString text, QString name) override
    {
        gesendet.append({text, name});
        schluessel.append(accountKeyOverride());
        if (sendenHalten)
            co_await *sendenHalten;
        co_return sendenOk;
    }
    QCoro::Task<bool> sendSprache(SprachAnhang anhang, QString) override
    {
        sprachen.append(anhang);
        co_return sendenOk;
    }
    QCoro::Task<std::optional<QString>> attachToReseller(QString code) override
    {
        codes.append(code);
        co_return anbieter;
    }
    QCoro::Task<> markSeen() override
    {
        ++gesehen;
        ungelesen().melden(0);
        co_return;
    }

    QCoro::Task<std::optional<QString>> supporterLogin(QString user, QString password, QString otp,
                                                       QString ttl) override
    {
        anmeldungen.append({user, password, otp, ttl});
        if (anmeldeAntworten.isEmpty())
            co_return std::nullopt;
        const auto [fehler, code] = anmeldeAntworten.takeFirst();
        setOtpNeeded(code);
        co_return fehler;
    }
    QCoro::Task<std::optional<QList<ChatThread>>> supporterThreads() override
    {
        ++threadAbrufe;
        co_return threads;
    }
    QCoro::Task<std::optional<QList<ChatMessage>>> supporterMessages(QString key, qint64 since) override
    {
        supporterAbrufe.append({key, since});
        co_return supporterNachrichten;
    }
    QCoro::Task<bool> supporterSend(QString key, QString body) override
    {
        antworten.append({key, body});
        co_return sendenOk;
    }

    static ChatMessage nachricht(qint64 id, bool vomSupport, const QString &body)
    {
        ChatMessage m;
        m.id = id;
        m.fromSupporter = vomSupport;
        m.body = body;
        return m;
    }

    ChatAbruf antwort{QList<ChatMessage>{}, {}};
    SupportKanal kanal = SupportKanal::bereit;
    bool sendenOk = true;
    std::optional<QString> anbieter;
    QList<qint64> sinces;
    QStringList namen;
    QList<std::pair<QString, QString>> gesendet;
    QList<SprachAnhang> sprachen;
    QStringList codes;
    /// The supporter side: each sign-in's fields, the scripted answers (error text, code needed), the threads, the
    /// messages and the answers sent.
    QList<QStringList> anmeldungen;
    QList<std::pair<std::optional<QString>, bool>> anmeldeAntworten;
    std::optional<QList<ChatThread>> threads = QList<ChatThread>{};
    int threadAbrufe = 0;
    std::optional<QList<ChatMessage>> supporterNachrichten = QList<ChatMessage>{};
    QList<std::pair<QString, qint64>> supporterAbrufe;
    QList<std::pair<QString, QString>> antworten;
    /// The account key every request named, in order.
    QList<std::optional<QString>> schluessel;
    int fertig = 0;
    int gesehen = 0;
    /// Holds every fetch (every text send) until the test finishes it.
    std::optional<QFuture<void>> halten;
    std::optional<QFuture<void>> sendenHalten;
};

} // namespace tolvek::test
