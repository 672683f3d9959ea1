#pragma once

#include <QObject>
#include <QString>

namespace tolvek {

/// Ends the requests it is handed (`HttpRequest::abbruch`), with a reason that their failure carries. Once
/// cancelled it stays cancelled: a request handed over later fails at once. The first reason wins.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel(const QString &reason);
    bool isCancelled() const { return m_cancelled; }
    QString reason() const { return m_reason; }

signals:
    void cancelled(const QString &reason);

private:
    bool m_cancelled = false;
    QString m_reason;
};

} // namespace tolvek
