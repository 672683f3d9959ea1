#pragma once

#include "features/live/live_screen_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tolvek {

class CategorySidebar;
class Clock;
class EpgRepository;
class LiveChannelList;
class Scheduler;
class TvTextField;

/// The live area of the home shell: a toolbar with the programme guide and a reload, the category column, the
/// search field, the count line and the channel list, over the state of one screen (`LiveScreenState`). It loads
/// as soon as it finds its message catalogue; while loading a progress ring shows, after a failure the error view
/// with a retry.
class LiveScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LiveScreen(QWidget *parent = nullptr);
    /// For tests: the lists' source, the programme-guide store and the timers.
    LiveScreen(LiveQuelle quelle, EpgRepository &epg, Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr);
    ~LiveScreen() override;

    LiveScreenState *state() const { return m_state; }
    LiveChannelList *list() const { return m_list; }
    CategorySidebar *sidebar() const { return m_sidebar; }
    QLabel *countLine() const { return m_zaehler; }
    /// The centred text shown instead of an empty list.
    QLabel *message() const { return m_meldung; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ersteLadung();
    void aufbauen();
    void texteSetzen();
    void zeilenSetzen();

    LiveScreenState *m_state;
    Scheduler &m_scheduler;
    bool m_ersteLadungOffen = true;
    QLabel *m_titel;
    QPushButton *m_guide;
    QPushButton *m_reload;
    QStackedWidget *m_koerper;
    QWidget *m_laedt;
    QPointer<QWidget> m_fehler;
    QWidget *m_seite;
    CategorySidebar *m_sidebar;
    TvTextField *m_suche;
    QLabel *m_zaehler;
    QStackedWidget *m_listenStapel;
    LiveChannelList *m_list;
    QLabel *m_meldung;
};

} // namespace tolvek
