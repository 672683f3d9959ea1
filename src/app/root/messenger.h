#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace tolvek {

class Scheduler;

/// Short notices at the bottom of the main window, inside the picture border, that close by themselves. Before
/// the interface exists every call does nothing.
class Messenger : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kAnzeigeMs = 4000;

    static Messenger &instance();

    void attach(QWidget *host, Scheduler *scheduler = nullptr);
    bool exists() const { return !m_host.isNull(); }

    /// Shows `text` masked and as plain text for `dauerMs`, on `hintergrund` when one is given (a failure's colour).
    void zeigen(const QString &text, qint64 dauerMs = kAnzeigeMs, const QColor &hintergrund = {});
    /// Takes the notice on screen away at once.
    void schliessen();
    /// The notice on screen, or empty.
    QString sichtbarerText() const;

private:
    QPointer<QWidget> m_host;
    QPointer<QLabel> m_label;
    Scheduler *m_scheduler = nullptr;
    quint64 m_serie = 0;
};

} // namespace tolvek
