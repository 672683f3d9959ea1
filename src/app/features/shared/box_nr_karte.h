#pragma once

#include "core/utils/scheduler.h"
#include "core/utils/single_shot.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace tolvek {

class FernConfigService;

/// The card with this device's box number, under which the seller pushes its configuration. While it is part
/// of a screen it counts as a watcher of the remote-configuration service, which then polls every 5 seconds.
/// Without a number after `kFristMs` it says that the server could not be reached; Retry waits anew.
class BoxNrKarte : public QFrame
{
    Q_OBJECT
public:
    static constexpr qint64 kFristMs = 15000;

    explicit BoxNrKarte(QWidget *parent = nullptr);
    BoxNrKarte(FernConfigService &dienst, QWidget *parent, Scheduler &scheduler = Scheduler::system());
    ~BoxNrKarte() override;

private:
    void aktualisieren();
    void warten();

    FernConfigService &m_dienst;
    SingleShot m_frist;
    bool m_nichtErreicht = false;
    QLabel *m_hinweis;
    QLabel *m_nummer;
    QWidget *m_kreisel;
    QPushButton *m_erneut;
};

} // namespace tolvek
