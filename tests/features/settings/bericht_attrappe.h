#pragma once

#include "core/support/report_service.h"

#include <QCoro/QCoroFuture>
#include <QList>
#include <QPromise>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek::test {

/// The report service as the support pages meet it: it records every report and answers what the test says, at
/// once or when the test lets it.
class BerichtAttrappe final : public ReportService
{
public:
    struct Bericht
    {
        QString area;
        QString text;
        bool withLog;
    };

    QCoro::Task<std::optional<QString>> send(QString area, QString text, bool withLog) override
    {
        berichte.append({area, text, withLog});
        if (!anhalten)
            co_return antwort;
        m_warten = std::make_shared<QPromise<std::optional<QString>>>();
        m_warten->start();
        const QFuture<std::optional<QString>> ende = m_warten->future();
        const std::optional<QString> ergebnis = co_await ende;
        co_return ergebnis;
    }
    void freigeben(std::optional<QString> ergebnis)
    {
        m_warten->addResult(std::move(ergebnis));
        m_warten->finish();
    }

    QList<Bericht> berichte;
    std::optional<QString> antwort;
    bool anhalten = false;

private:
    std::shared_ptr<QPromise<std::optional<QString>>> m_warten;
};

} // namespace tolvek::test
