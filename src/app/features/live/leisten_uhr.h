#pragma once

#include "core/utils/single_shot.h"

#include <QObject>

namespace tolvek {

class Scheduler;

/// Whether a player's bars over the picture show: they show on any activity and hide five seconds after the last.
class LeistenUhr : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kSichtbarMs = 5'000;

    explicit LeistenUhr(Scheduler &scheduler, QObject *parent = nullptr);

    bool sichtbar() const { return m_sichtbar; }
    /// Shows the bars for the next five seconds.
    void zeigen();
    /// The mouse moved: shown bars stay five seconds more, hidden ones show.
    void anstossen();
    void anhalten() { m_uhr.cancel(); }

signals:
    void geaendert();

private:
    void stellen();

    bool m_sichtbar = true;
    SingleShot m_uhr;
};

} // namespace tolvek
