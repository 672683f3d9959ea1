#pragma once

#include "core/utils/async_mutex.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

namespace tolvek {

class Clock;

/// The daily download quota: how many downloads each provider access started today, kept in "downloads_tag.json"
/// and granted within the active line's limit. Live recordings do not count.
class DownloadKontingent
{
public:
    explicit DownloadKontingent(Clock *clock = nullptr);
    DownloadKontingent(const DownloadKontingent &) = delete;
    DownloadKontingent &operator=(const DownloadKontingent &) = delete;

    static DownloadKontingent &instance();

    /// Asks for `n` units for the current access; gives how many were granted (0 to `n`). A limit below 1 grants
    /// everything and counts nothing.
    QCoro::Task<int> buchen(int n);
    /// Gives one unit of the current access back (never below 0).
    QCoro::Task<> zurueckgeben();
    /// The active line's limit; below 1 means none.
    int grenze() const;

    static inline const QString kFileName = QStringLiteral("downloads_tag.json");

private:
    QCoro::Task<> laden();
    void tagPruefen();
    QCoro::Task<> schreiben();

    Clock *m_clock;
    AsyncMutex m_ladung;
    bool m_geladen = false;
    QString m_datei;
    QString m_tag;
    QHash<QString, qint64> m_zaehler;
};

/// Told how many recordings and downloads run after every change of the task list. Keeping the machine awake is
/// not this program's business: the hook has no effect.
class DownloadKeepAlive
{
public:
    static QCoro::Task<> update(int count);
};

} // namespace tolvek
