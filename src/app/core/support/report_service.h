#pragma once

#include "core/net/http_client.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tolvek {

class AppSettings;

/// Delivers problem reports to the maker's server ("/report.php"): the report the user writes, the benchmark's
/// result and the automatic crash report. When the server publishes report keys, text and log travel sealed for
/// them (`ChatCrypto::versiegelnBericht`); without keys they travel in plain. Never throws and never shows
/// anything: `send` answers the text for the caller to show. Test doubles derive from it (`install`).
class ReportService : public Seam<ReportService>
{
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{15'000};
    static constexpr qint64 kAntwortHoechstens = 64 * 1024;
    /// The platform every report names, as the update check does.
    static inline const QString kPlattform = QStringLiteral("linux");

    /// The program's service: the built-in server and the program's settings.
    ReportService();
    /// Against the maker's server `server` (without trailing slash) with the access data of `settings`.
    ReportService(QString server, AppSettings &settings);
    ReportService(const ReportService &) = delete;
    ReportService &operator=(const ReportService &) = delete;
    virtual ~ReportService();

    /// Sends one report of the category `area` with the user's `text`, with the tail of the diagnostic log when
    /// `withLog`. None when the server took it, else the text that says why not (in the language in force).
    virtual QCoro::Task<std::optional<QString>> send(QString area, QString text, bool withLog);

    /// "<version> (<build>)" of this build.
    static QString appVersion();

private:
    /// The server's report keys; empty on any failure.
    QCoro::Task<QStringList> empfaenger();
    /// The text for the server's error `code`, else its own `error`; none when there is neither.
    static std::optional<QString> serverText(const QString &code, const QString &error);
    QString accountKey() const;

    HttpClient m_dio;
    AppSettings &m_settings;
};

} // namespace tolvek
