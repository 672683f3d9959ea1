/*
 * Records a voice message and hands it to the given action, switching between a microphone button
 * and a row with dot, time and stop button. `starten` creates the recording and `takt` refreshes
 * the time; `stoppen`, reached from the stop button or from the recording's own callback, ends it
 * and sends the result. `m_aufnahme` decides which of the two faces shows, and `m_beschaeftigt`
 * marks the span from stopping until the sending is answered. Both are changed before `zeigen`,
 * which only reads them.
 */
#include "features/support/mikro_knopf.h"

#include "core/config/app_theme.h"
#include "core/support/sprach_aufnahme.h"
#include "core/utils/detached_task.h"
#include "features/support/runder_knopf.h"
#include "features/support/support_symbole.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace tolvek {

namespace {

/// The small red dot of a running recording.
class RoterPunkt : public QWidget
{
public:
    explicit RoterPunkt(QWidget *parent) : QWidget(parent) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE5, 0x39, 0x35));
        // One pixel stays free on each side, giving a circle of 10 in the 12 wide widget, so that
        // its smoothed edge is not cut.
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }
};

} // namespace

MikroKnopf::MikroKnopf(StimmAktion aktion, QWidget *parent, Clock &clock, Scheduler &scheduler)
    : QWidget(parent), m_aktion(std::move(aktion)), m_clock(clock), m_scheduler(scheduler), m_anzeige(scheduler, this)
{
    setObjectName(QStringLiteral("support-chat-mikro-feld"));
    // Idle and recording take turns; the hidden one takes no room.
    auto *zeilen = new QHBoxLayout(this);
    zeilen->setContentsMargins(0, 0, 0, 0);
    zeilen->setSpacing(0);

    m_mikroKnopf =
        new RunderKnopf(QStringLiteral("support-chat-mikro"), kSymbolMic, L::of(this).supVoiceRecord(), this);
    connect(m_mikroKnopf, &RunderKnopf::gedrueckt, this, [this] { starten(); });
    zeilen->addWidget(m_mikroKnopf);

    m_aufnahmeZeile = new QWidget(this);
    auto *zeile = new QHBoxLayout(m_aufnahmeZeile);
    zeile->setContentsMargins(8, 0, 0, 0);
    zeile->setSpacing(8);
    zeile->addWidget(new RoterPunkt(m_aufnahmeZeile));
    m_zeit = new QLabel(m_aufnahmeZeile);
    m_zeit->setObjectName(QStringLiteral("support-chat-mikro-zeit"));
    QFont ziffern = textFont(TextStyle::body);
    ziffern.setStyleHint(QFont::Monospace);
    // Digits of equal width keep the row from shifting as the time counts.
    ziffern.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    m_zeit->setFont(ziffern);
    zeile->addWidget(m_zeit);
    m_stop = new RunderKnopf(QStringLiteral("support-chat-mikro-stop"), MaterialSymbol::stop,
                             L::of(this).supVoiceStop(), m_aufnahmeZeile);
    connect(m_stop, &RunderKnopf::gedrueckt, this, [this] { startDetached(stoppen()); });
    zeile->addWidget(m_stop);
    zeilen->addWidget(m_aufnahmeZeile);
    // Needs every child built above, and hides the recording row for the start.
    zeigen();
}

// A running recording is dropped unsent. When busy, `stoppen` holds the recording in its own frame
// and disposes of it there, so it must not be ended here a second time.
MikroKnopf::~MikroKnopf()
{
    if (m_aufnahme && !m_beschaeftigt) {
        m_aufnahme->abbrechen();
        m_aufnahme->dispose();
    }
}

QString MikroKnopf::zeitText() const
{
    return m_zeit->text();
}

void MikroKnopf::zeigen()
{
    const bool aufnahme = bool(m_aufnahme);
    m_zeit->setText(SprachAnhang::dauerText(aufnahme ? m_aufnahme->sekunden() : 0));
    m_stop->setWartet(m_beschaeftigt);
    // Enabled again before the focus is handed over below, because a disabled button cannot take
    // it.
    m_mikroKnopf->knopf()->setEnabled(!m_beschaeftigt);
    // Asked before anything is hidden, since hiding the focused button would move the focus away.
    // Focus elsewhere in the window is left alone.
    const bool fokusMitnehmen = isAncestorOf(QApplication::focusWidget());
    // The new one shows first, so that the focus has somewhere to go.
    (aufnahme ? m_aufnahmeZeile : m_mikroKnopf)->show();
    if (fokusMitnehmen)
        (aufnahme ? m_stop : m_mikroKnopf)->knopf()->setFocus(Qt::OtherFocusReason);
    (aufnahme ? m_mikroKnopf : m_aufnahmeZeile)->hide();
}

// Each run starts the timer for the next one. Once the recording is gone or being stopped it
// returns without doing so, and the chain ends.
void MikroKnopf::takt()
{
    if (!m_aufnahme || m_beschaeftigt)
        return;
    zeigen();
    m_anzeige.start(kAnzeigeMs, [this] { takt(); });
}

void MikroKnopf::starten()
{
    if (m_aufnahme || m_beschaeftigt)
        return;
    std::shared_ptr<SprachAufnahme> aufnahme = SprachAufnahme::neu(m_clock, m_scheduler);
    const QPointer<MikroKnopf> selbst(this);
    // The callback may come after the button is gone, hence the guarded pointer. It takes the same
    // way as the stop button, and whichever comes second finds `m_beschaeftigt` set or no
    // recording and does nothing.
    if (!aufnahme || !aufnahme->start([selbst] {
            if (selbst)
                startDetached(selbst->stoppen());
        })) {
        // A recording that was created but did not start still has to be disposed of; with none
        // created there is only the notice.
        if (aufnahme)
            aufnahme->dispose();
        Messenger::instance().zeigen(L::of(this).supVoiceNoMic());
        return;
    }
    // Kept only after a successful start, so a failed one leaves the button idle and ready for
    // another try.
    m_aufnahme = std::move(aufnahme);
    zeigen();
    m_anzeige.start(kAnzeigeMs, [this] { takt(); });
}

QCoro::Task<> MikroKnopf::stoppen()
{
    if (!m_aufnahme || m_beschaeftigt)
        co_return;
    const QPointer<MikroKnopf> selbst(this);
    m_anzeige.cancel();
    // Set before the first wait, so that a second stop, a new start and a late `takt` all return
    // at once.
    m_beschaeftigt = true;
    zeigen();
    // The recording stays alive in this frame until it has ended, whatever happens to the button meanwhile.
    const std::shared_ptr<SprachAufnahme> aufnahme = m_aufnahme;
    auto ende = aufnahme->stop();
    const std::optional<SprachAnhang> anhang = co_await ende;
    // Comes before the test of `selbst`, so the recording is released even when the button was
    // deleted during the wait.
    aufnahme->dispose();
    if (!selbst)
        co_return;
    // No attachment means the recording was too short: the action is not called, and the button
    // returns to idle.
    if (!anhang) {
        m_aufnahme.reset();
        m_beschaeftigt = false;
        zeigen();
        Messenger::instance().zeigen(L::of(this).supVoiceTooShort());
        co_return;
    }
    // `m_aufnahme` and `m_beschaeftigt` stay set while sending, so the row keeps showing the
    // waiting stop button and no new recording can begin.
    auto senden = m_aktion(*anhang);
    const bool ok = co_await senden;
    if (!selbst)
        co_return;
    // Reset before `zeigen`, which would otherwise keep the recording row. This happens whether
    // sending succeeded or not; a refused recording is not kept.
    m_aufnahme.reset();
    m_beschaeftigt = false;
    zeigen();
    if (!ok)
        Messenger::instance().zeigen(L::of(this).supSendFailed());
}

} // namespace tolvek
