#pragma once

#include "core/profiles/profile.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace tolvek {

class Clock;
class ProfilKachel;
class Scheduler;
class TvFocusScope;

/// Asks who is watching: a tile per profile, the active one focused; choosing a tile checks its PIN, switches to
/// the profile and opens the home shell. With a single profile the choice is made at once.
class ProfilePickerScreen : public QWidget
{
    Q_OBJECT
public:
    /// `scheduler` and `clock` serve the PIN dialog (null: the system's).
    explicit ProfilePickerScreen(QWidget *parent = nullptr, Scheduler *scheduler = nullptr, Clock *clock = nullptr);

    /// The tile of the profile with this id; null when there is none.
    ProfilKachel *kachel(const QString &id) const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// The profiles to offer: the stored ones, or the active one alone while none is stored.
    static QList<Profile> angebot();
    void kachelnBauen();
    void fokussieren(const QString &id);
    QCoro::Task<> waehlen(Profile profil);
    void retranslate();

    Scheduler &m_scheduler;
    Clock &m_clock;
    QLabel *m_titel;
    QLabel *m_fusszeile;
    TvFocusScope *m_kacheln;
    QList<QPointer<ProfilKachel>> m_liste;
    bool m_gestartet = false;
    bool m_waehlt = false;
};

} // namespace tolvek
