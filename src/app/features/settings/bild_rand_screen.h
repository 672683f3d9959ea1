#pragma once

#include "core/config/bild_rand.h"
#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace tolvek {

class RahmenMarken;
class Scheduler;

/// Adjusts the overscan margin with the remote: the arrows move a test frame over the whole panel in steps of
/// 0.5 % until every corner arrow is just visible, a short OK saves and applies it, OK held for a second resets the
/// preview, Back cancels. The three buttons serve the pointer and never take the focus.
class BildRandScreen : public QWidget
{
    Q_OBJECT
public:
    /// OK held this long resets the preview instead of saving.
    static constexpr qint64 kHaltenMs = 1000;
    /// How often the screen takes the focus back while it is the current route.
    static constexpr qint64 kFokusMs = 150;
    static constexpr int kTafelMax = 680;

    /// Pushes the adjuster and waits until it closes: true when it saved, false when it was cancelled or went
    /// any other way. `scheduler` (null: the system's) runs its timers.
    static QCoro::Task<bool> oeffnen(Scheduler *scheduler = nullptr);

    /// Edits the applied margin.
    explicit BildRandScreen(QWidget *parent = nullptr, Scheduler *scheduler = nullptr);

    /// The margin being edited.
    BildRand rand() const { return m_rand; }
    RahmenMarken *marken() const { return m_marken; }

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// The keys of the screen; false for those it leaves alone.
    bool taste(QKeyEvent *event);
    void setRand(const BildRand &rand);
    void fokusHalten();
    QCoro::Task<> speichern();
    void abbrechen();
    void zuruecksetzen();
    void retranslate();

    Scheduler &m_scheduler;
    SingleShot m_halten;
    BildRand m_rand;
    RahmenMarken *m_marken;
    QLabel *m_titel;
    QLabel *m_anleitung;
    QList<QLabel *> m_tastenTexte;
    QLabel *m_werte;
    QLabel *m_hinweis;
    QPushButton *m_abbrechen;
    QPushButton *m_zuruecksetzen;
    QPushButton *m_speichern;
    bool m_okGehalten = false;
    bool m_fertig = false;
};

} // namespace tolvek
