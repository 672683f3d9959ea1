#pragma once

#include "core/support/remote_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tolvek {

class AntwortDialog;

/// Asks the user whether a command of remote help may send the access data to a server or replace them: the
/// server on a line of its own, a warning, and "Cancel" beside "Allow", with the first focus on "Cancel" so that
/// a doubled OK on the remote only cancels. Answers `kErlaubt` when allowed.
AntwortDialog *fernFreigabeDialog(QWidget *requester, const FernFreigabe &frage);
inline constexpr char16_t kErlaubt[] = u"erlaubt";

/// Puts every question of remote help (`RemoteService::freigabe`) before the user, over the window of what
/// `requester` gives at that moment, and passes the answer back; a question whose session ended closes unanswered.
class FernFreigabeFrage : public QObject
{
public:
    FernFreigabeFrage(RemoteService &fern, std::function<QWidget *()> requester, QObject *parent = nullptr);

private:
    void neu();
    QCoro::Task<> fragen(FernFreigabe frage);

    RemoteService &m_fern;
    std::function<QWidget *()> m_requester;
    QPointer<AntwortDialog> m_dialog;
    /// The command the open dialog asks about.
    qint64 m_id = 0;
};

} // namespace tolvek
