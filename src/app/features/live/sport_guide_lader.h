#pragma once

#include "features/live/sport_guide_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace tolvek {

class SportGuideScreen;

/// The sport area of the home shell: fetches the channels and categories of the current access and the sport
/// catalogue together, once, and then gives its place to `SportGuideScreen` (`fromHome`). While it loads it
/// shows a turning ring under the title; when any of the three fails, `sportKeineSender`, without retrying.
class SportGuideLader : public QWidget
{
    Q_OBJECT
public:
    explicit SportGuideLader(QWidget *parent = nullptr, SportGuideDienste dienste = {});

    /// The guide once the load succeeded, else null.
    SportGuideScreen *screen() const { return m_screen; }
    /// The text shown while loading (empty) or after a failure.
    QLabel *meldung() const { return m_meldung; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> laden();
    void retranslate();

    SportGuideDienste m_dienste;
    QWidget *m_warten = nullptr;
    QLabel *m_titel = nullptr;
    QLabel *m_meldung = nullptr;
    QPointer<SportGuideScreen> m_screen;
};

} // namespace tolvek
