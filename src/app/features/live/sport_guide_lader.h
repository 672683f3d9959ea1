#pragma once

#include "features/live/sport_guide_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace tolvek {

class LoadError;
class SportGuideScreen;

/// The sport area of the home shell: fetches the channels and categories of the current access and the sport
/// catalogue together, once, and then gives its place to `SportGuideScreen` (`fromHome`). While it loads it
/// shows a turning ring under the title; when the provider fails, the error view with a retry; a channel list
/// without channels shows `sportKeineSender`.
class SportGuideLader : public QWidget
{
    Q_OBJECT
public:
    explicit SportGuideLader(QWidget *parent = nullptr, SportGuideDienste dienste = {});

    /// The guide once the load succeeded, else null.
    SportGuideScreen *screen() const { return m_screen; }
    /// The text shown while loading (empty) or for a provider without channels.
    QLabel *meldung() const { return m_meldung; }
    /// The view of a failed load, while it is shown.
    LoadError *fehler() const { return m_fehler; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> laden();
    void wartenZeigen();
    void fehlerZeigen(const QString &text);
    void retranslate();

    SportGuideDienste m_dienste;
    QWidget *m_warten = nullptr;
    QLabel *m_titel = nullptr;
    QLabel *m_meldung = nullptr;
    QPointer<LoadError> m_fehler;
    QPointer<SportGuideScreen> m_screen;
};

} // namespace tolvek
