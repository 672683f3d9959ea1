#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tolvek {

/// Announces the newest support message once the unread counter says there is one: as a running text on a band of
/// the marquee while a video plays, else as a dialog on the caller's page when that page is on top, offering to
/// open the conversation. One announcement at a time; calls that come meanwhile are dropped.
class SupportHinweis
{
public:
    static SupportHinweis &instance();

    /// Announces the newest support message if there is one to announce; `context` is the caller's widget (none:
    /// a caller without a page, which counts as on top).
    QCoro::Task<> vielleichtZeigen(QPointer<QWidget> context);

    /// Opens the conversation after an accepted dialog; the plain default pushes the chat's page.
    void setChatOeffnen(std::function<void()> oeffnen);

    /// Blank runs as one blank, trimmed; above 160 characters the first 159, right-trimmed, and "…".
    static QString gekuerzt(const QString &text);

    static constexpr qsizetype kBandHoechstens = 160;

private:
    QCoro::Task<> ankuendigen(QPointer<QWidget> context);

    bool m_laeuft = false;
    /// The last message a band took, in memory only: after a restart it may run again.
    qint64 m_laufschriftId = 0;
    std::function<void()> m_chatOeffnen;
};

} // namespace tolvek
