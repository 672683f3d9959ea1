#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

class AppSettings;
class Clock;

/// Marks the start and the clean end of every session in the diagnostic log and, at start-up, looks back at the
/// previous run: when it ended by a failure, when the watchdog saw it stall or stop drawing, or when the log holds
/// one of the known trouble markers, it sends an automatic crash report with the log (beta users only). The note
/// file "last_report.txt" keeps the last case reported, so that one case goes out once and trouble markers alone at
/// most once an hour. For the interface thread; never throws. Tests install their own.
class AutoReport : public Seam<AutoReport>
{
public:
    static constexpr qint64 kMarkenAbstandMs = 3'600'000;
    /// The size of the application in ordinary operation, named in the line on a foreign memory-pressure end.
    static constexpr qint64 kBetriebMb = 250;
    static inline const QString kNotizDatei = QStringLiteral("last_report.txt");

    /// Null arguments take the program's settings and the system clock.
    explicit AutoReport(AppSettings *settings = nullptr, Clock *clock = nullptr);
    AutoReport(const AutoReport &) = delete;
    AutoReport &operator=(const AutoReport &) = delete;
    virtual ~AutoReport() = default;

    /// Notes how the earlier runs ended, the memory and the session's start line, then decides on and sends the
    /// report. Once per start, unawaited.
    virtual QCoro::Task<> pruefeUndMelde();
    /// Notes "SITZUNG ENDE sauber".
    virtual void sitzungEnde();
    /// Whether automatic reports may be sent: the user takes part in beta updates.
    bool erlaubt() const;

private:
    /// Decides on the report from the log tail and the newest exit record, and sends it.
    QCoro::Task<> melde(bool ausfall, QString ausfallGrund, qint64 ausfallZeit);
    AppSettings &settings() const;
    Clock &clock() const;

    AppSettings *m_settings;
    Clock *m_clock;
};

} // namespace tolvek
