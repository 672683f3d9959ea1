#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace tolvek {

class Scheduler;

/// Short notices at the bottom of the main window, inside the picture border, that close by themselves. A notice
/// never covers the navigation and never takes a click: it stands clear of the navigation that shows, and a click on
/// it reaches what lies below. Before the interface exists every call does nothing.
class Messenger : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kAnzeigeMs = 4000;
    /// The notice's distance from the bottom of its room.
    static constexpr int kAbstand = 24;

    static Messenger &instance();

    void attach(QWidget *host, Scheduler *scheduler = nullptr);
    bool exists() const { return !m_host.isNull(); }
    /// Keeps notices clear of `navigation`, a bar along an edge of the window, while it shows: above a bar at the
    /// bottom, beside a rail at a side. A notice on screen moves as the navigation comes, goes or changes its size.
    void keepClearOf(QWidget *navigation);

    /// Shows `text` masked and as plain text for `dauerMs`, on `hintergrund` when one is given (a failure's colour).
    void zeigen(const QString &text, qint64 dauerMs = kAnzeigeMs, const QColor &hintergrund = {});
    /// Takes the notice on screen away at once.
    void schliessen();
    /// The notice on screen, or empty.
    QString sichtbarerText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Sizes and places the notice in the room the host leaves it.
    void platzieren();
    QRect raum() const;

    QPointer<QWidget> m_host;
    QPointer<QLabel> m_label;
    QList<QPointer<QWidget>> m_navigation;
    Scheduler *m_scheduler = nullptr;
    quint64 m_serie = 0;
};

} // namespace tolvek
