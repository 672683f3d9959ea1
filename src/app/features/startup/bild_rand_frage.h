#pragma once

#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace tolvek {

class RahmenMarken;
class Scheduler;

/// The overscan question between the intro and the rest of the start, in TV mode and at most twice per
/// installation: a test frame with an arrow into each corner over the whole panel, and "All good" or "Adjust
/// margin". A button acts on the release of OK, and only when OK also went down here after the first second, so an
/// OK held from the splash answers nothing; Back after that second answers "All good". Any answer goes on with the
/// start once.
class BildRandFrage : public QWidget
{
    Q_OBJECT
public:
    /// How long the question takes to fade in over the intro.
    static constexpr int kBlendeMs = 400;
    /// Input is ignored this long after the question appears.
    static constexpr qint64 kSperreMs = 1000;
    /// How often the question takes the focus back while it is the current route.
    static constexpr qint64 kFokusMs = 150;
    static constexpr int kSpalteMax = 640;

    /// In TV mode, neither answered nor shown twice yet.
    static bool faellig();
    /// Puts the question in place of the current route when it is due; otherwise the start goes on at once.
    /// `scheduler` (null: the system's) runs the question's timers and the adjuster's.
    static void vorschalten(Scheduler *scheduler = nullptr);

    /// Counts the showing at once, before any answer.
    explicit BildRandFrage(QWidget *parent = nullptr, Scheduler *scheduler = nullptr);

    bool gesperrt() const { return m_gesperrt; }
    RahmenMarken *marken() const { return m_marken; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// The activation keys of everything on the question, before the buttons' own handling.
    void aktivierTaste(QKeyEvent *event);
    void fokusHalten();
    void beantwortet();
    void weiter();
    QCoro::Task<> einstellen();
    void retranslate();

    Scheduler &m_scheduler;
    SingleShot m_sperre;
    RahmenMarken *m_marken;
    QLabel *m_titel;
    QLabel *m_text;
    QWidget *m_knoepfe;
    QPushButton *m_passtSo;
    QPushButton *m_einstellen;
    bool m_gesperrt = true;
    bool m_okWartet = false;
    bool m_fertig = false;
};

} // namespace tolvek
