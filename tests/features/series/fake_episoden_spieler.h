#pragma once

#include "features/series/episoden_spieler.h"

#include <QCoro/QCoroFuture>
#include <QList>
#include <QPromise>

#include <memory>

namespace tolvek::test {

/// An episode player whose set-up the test ends when it likes (`einrichtungBeenden`); it records every episode it
/// is asked to play and makes it the current one.
class FakeEpisodenSpieler final : public EpisodenSpieler
{
public:
    FakeEpisodenSpieler() { m_einrichtung->start(); }
    ~FakeEpisodenSpieler() override
    {
        if (!m_einrichtung->future().isFinished())
            einrichtungBeenden(false);
    }

    void einrichtungBeenden(bool ok, std::optional<QString> grund = std::nullopt)
    {
        einrichtungsFehler = std::move(grund);
        m_einrichtung->addResult(ok);
        m_einrichtung->finish();
    }

    QCoro::Task<bool> einrichten() override
    {
        const QFuture<bool> fertig = m_einrichtung->future();
        co_return co_await fertig;
    }
    QCoro::Task<> spielen(Episode folge) override
    {
        gespielt << folge.id();
        aktuell = folge;
        co_return;
    }
    std::optional<Episode> aktuelleFolge() const override { return aktuell; }
    std::optional<QString> fehler() const override { return einrichtungsFehler; }

    QList<qint64> gespielt;
    std::optional<Episode> aktuell;
    std::optional<QString> einrichtungsFehler;

private:
    std::shared_ptr<QPromise<bool>> m_einrichtung = std::make_shared<QPromise<bool>>();
};

} // namespace tolvek::test
