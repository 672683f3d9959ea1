/*
 * Shows a pairing code as QR code and text, and asks the service for a transfer under that code
 * while a countdown runs. Each tick lowers the remaining time, plans the next tick and starts a
 * poll that runs detached. The first transfer to arrive ends the ticking and is applied; success
 * closes the page with true, running out of time closes it with false, and a failed apply leaves
 * it open with an error. The flags for finished, applying and failed steer both this flow and the
 * visible texts.
 */
#include "features/pairing/pair_receive_screen.h"

#include "core/config/app_theme.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/detached_task.h"
#include "features/pairing/qr_feld.h"
#include "features/shared/lade_ring.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace tolvek {

namespace {

constexpr int kPairCodePixel = 32;
constexpr int kPairRingPixel = 20;

} // namespace

// The code is drawn once, so the QR code, the readable text and the polls all refer to the same
// one for the page's whole life.
PairReceiveScreen::PairReceiveScreen(QWidget *parent, PairService &service, Scheduler &scheduler)
    : SettingsPage(QStringLiteral("pair-receive"), parent), m_service(service), m_scheduler(scheduler),
      m_code(service.newCode())
{
    QVBoxLayout *spalte = nullptr;
    body()->addWidget(scrollingColumn(spalte));
    spalte->setSpacing(16);

    m_intro = textLabel({}, QStringLiteral("pair-intro"), TextStyle::body, this, Qt::AlignCenter);
    spalte->addWidget(m_intro);

    auto *qr = new QrFeld(qrText(), kQrGroesse, kQrRand, this);
    qr->setObjectName(QStringLiteral("pair-qr"));
    spalte->addWidget(qr, 0, Qt::AlignHCenter);

    m_codeText = new TextLabel(pretty(m_code), this);
    m_codeText->setObjectName(QStringLiteral("pair-code"));
    m_codeText->setTextFormat(Qt::PlainText);
    m_codeText->setAlignment(Qt::AlignCenter);
    QFont schrift = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    schrift.setPixelSize(kPairCodePixel);
    schrift.setWeight(QFont::Bold);
    schrift.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    m_codeText->setFont(schrift);
    spalte->addWidget(m_codeText);

    auto *zeile = new QHBoxLayout;
    zeile->setSpacing(12);
    // Equal stretches on both sides keep ring and status centred together as the text changes its
    // width.
    zeile->addStretch(1);
    m_ring = new LadeRing(this);
    m_ring->setObjectName(QStringLiteral("pair-ring"));
    m_ring->setFixedSize(kPairRingPixel, kPairRingPixel);
    zeile->addWidget(m_ring);
    m_status = textLabel({}, QStringLiteral("pair-status"), TextStyle::body, this);
    m_status->setWordWrap(false);
    zeile->addWidget(m_status);
    zeile->addStretch(1);
    spalte->addLayout(zeile);

    m_fehlerText =
        textLabel({}, QStringLiteral("pair-error"), TextStyle::body, this, Qt::AlignCenter, AppAccent::errorColor());
    m_fehlerText->hide();
    spalte->addWidget(m_fehlerText);

    // The translated labels were created empty; this fills them before the first frame.
    aktualisieren();
    focusWithFirstFrame(this);
    planen();
}

QString PairReceiveScreen::qrText() const
{
    return PairService::kQrPrefix + m_code;
}

QString PairReceiveScreen::pretty(const QString &code)
{
    // Groups of four for reading aloud or typing; a shorter rest forms the last group, so ten
    // characters become 4, 4 and 2.
    QStringList gruppen;
    for (qsizetype i = 0; i < code.size(); i += 4)
        gruppen << code.mid(i, 4);
    return gruppen.join(u' ');
}

QString PairReceiveScreen::restzeit(int seconds)
{
    // Seconds are padded to two digits: 125 gives 2:05.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void PairReceiveScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aktualisieren();
}

void PairReceiveScreen::planen()
{
    // The scheduled call fires once, so `takt` has to plan its successor. The context object of
    // the tick before is deleted first.
    delete m_takt;
    m_takt = new QObject(this);
    m_scheduler.nachMs(kTaktMs, m_takt, [this] { takt(); });
}

void PairReceiveScreen::takt()
{
    if (m_fertig)
        return;
    m_rest -= int(kTaktMs / 1000);
    // Time is checked before anything else is started, so the last tick neither polls nor plans
    // another one.
    if (m_rest <= 0) {
        delete m_takt;
        Navigator::instance().schliessen(this, false);
        return;
    }
    // Planned before the poll is started, so a slow answer does not hold up the countdown; polls
    // may therefore overlap.
    planen();
    aktualisieren();
    startDetached(abfragen());
}

QCoro::Task<> PairReceiveScreen::abfragen()
{
    const QPointer<PairReceiveScreen> self = this;
    std::optional<PairTransfer> transfer = co_await m_service.poll(m_code);
    // The page may have been deleted during the wait, so `self` is tested before any member is
    // read. A transfer is also dropped when another poll was first or the page is no longer
    // visible.
    if (!self || !transfer || m_fertig || !isVisible())
        co_return;
    // Set before the next wait, so that an overlapping poll which also brings a transfer cannot
    // apply it a second time.
    m_fertig = true;
    delete m_takt;
    co_await anwenden(std::move(*transfer));
}

QCoro::Task<> PairReceiveScreen::anwenden(PairTransfer transfer)
{
    m_anwenden = true;
    aktualisieren();
    const QPointer<PairReceiveScreen> self = this;
    QString fehler;
    // A false answer and an exception end in the same error text, so one path below handles both.
    try {
        if (!co_await m_service.apply(std::move(transfer)))
            fehler = QStringLiteral("the settings could not be written");
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    }
    if (fehler.isEmpty()) {
        // The transfer has been applied even if the page went away meanwhile; then there is just
        // nothing left to close.
        if (self)
            Navigator::instance().schliessen(this, true);
        co_return;
    }
    // Noted before the page is checked, so a failure is logged even when nobody is there to see
    // it.
    CrashLog::note(QStringLiteral("KOPPELN: Uebernahme fehlgeschlagen: ") + fehler);
    if (!self)
        co_return;
    // The user sees the failure and leaves the page by Back; it answers nothing.
    m_anwenden = false;
    // `m_fertig` stays true, so neither the countdown nor the polling resumes behind the error.
    m_fehler = true;
    aktualisieren();
}

void PairReceiveScreen::aktualisieren()
{
    const L texte = L::of(this);
    setTitle(texte.supPairTitle());
    m_intro->setText(texte.supPairIntro());
    // Ring and status give way to the error text, so waiting and failure never show together.
    m_ring->setVisible(!m_fehler);
    m_status->setVisible(!m_fehler);
    m_status->setText(m_anwenden ? texte.supPairApplying() : texte.supPairWaiting(restzeit(m_rest)));
    m_fehlerText->setVisible(m_fehler);
    m_fehlerText->setText(m_fehler ? texte.supPairSaveFailed() : QString());
}

} // namespace tolvek
