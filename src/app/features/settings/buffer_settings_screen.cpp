/*
 * Shows one switch and, below it, either a card with the learned buffer values or a slider with
 * chips for fixed seconds. The constructor builds both halves once; aufbauen() then shows one of
 * them and refills all texts and values. The handlers change m_auto or m_secs first, then call
 * aufbauen() to redraw and save() to store, so these two members are the page's whole state. The
 * learned values are not kept here but read from AppSettings at each redraw, which is why reset()
 * redraws only after its wait.
 */
#include "features/settings/buffer_settings_screen.h"

#include "core/config/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/schiebe_regler.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tolvek {

namespace {

// Turns the fractional m_secs into the whole seconds that are shown, compared with the chips and
// stored: 7.4 gives 7, 7.5 gives 8. A fractional stored value therefore becomes a whole one with
// the next save, even if only the switch was used.
int sekunden(double wert)
{
    return int(std::round(wert));
}

} // namespace

// Both settings are copied before any widget exists, because aufbauen() at the end of the
// constructor reads them. From then on the page works on its copies and never reads these two
// back.
BufferSettingsScreen::BufferSettingsScreen(QWidget *parent)
    : SettingsPage(QStringLiteral("buffer-settings"), parent), m_auto(AppSettings::instance().bufferAuto),
      m_secs(AppSettings::instance().bufferSecs)
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    body()->addWidget(flaeche);
    auto *liste = new QWidget(this);
    auto *zeilen = new QVBoxLayout(liste);
    zeilen->setContentsMargins(0, 0, 0, 0);
    zeilen->setSpacing(4);
    auto *gruppe = new FocusWrap(liste, this);
    // The cast gives null if the column's outer widget is no scroll area.
    gruppe->setScrollArea(qobject_cast<QScrollArea *>(flaeche));
    // Above the first control lies the title bar; below the last the list starts again.
    gruppe->setLeaveUpwards(true);
    spalte->addWidget(gruppe);

    m_intro = hintLabel(QStringLiteral("buffer-intro"));
    zeilen->addWidget(m_intro);
    m_schalter =
        new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("buffer-auto"), liste, MaterialSymbol::autoAwesome);
    // Only m_auto flips. The seconds stay in m_secs and are stored along with it, so turning
    // automatic on and off again brings back the same fixed value.
    connect(m_schalter, &SettingsRow::clicked, this, [this] {
        m_auto = !m_auto;
        aufbauen();
        save();
    });
    zeilen->addWidget(new FocusRing(m_schalter, liste));
    zeilen->addSpacing(8);

    // Automatic: what was learned.
    auto *karte = new QFrame(liste);
    karte->setObjectName(QStringLiteral("buffer-learned"));
    karte->setFrameShape(QFrame::StyledPanel);
    auto *kartenSpalte = new QVBoxLayout(karte);
    kartenSpalte->setContentsMargins(16, 12, 16, 12);
    kartenSpalte->setSpacing(6);
    m_gelerntTitel = textLabel({}, QStringLiteral("buffer-learned-title"), TextStyle::heading, karte);
    kartenSpalte->addWidget(m_gelerntTitel);
    auto *werte = new QGridLayout;
    werte->setHorizontalSpacing(16);
    m_liveName = textLabel({}, QStringLiteral("buffer-live-name"), TextStyle::body, karte);
    m_liveWert =
        textLabel({}, QStringLiteral("buffer-live"), TextStyle::body, karte, Qt::AlignRight | Qt::AlignVCenter);
    m_vodName = textLabel({}, QStringLiteral("buffer-vod-name"), TextStyle::body, karte);
    m_vodWert = textLabel({}, QStringLiteral("buffer-vod"), TextStyle::body, karte, Qt::AlignRight | Qt::AlignVCenter);
    werte->addWidget(m_liveName, 0, 0);
    werte->addWidget(m_liveWert, 0, 1);
    werte->addWidget(m_vodName, 1, 0);
    werte->addWidget(m_vodWert, 1, 1);
    kartenSpalte->addLayout(werte);
    // The note takes the theme's text colour at 70 % opacity, so it steps back behind the values
    // above it.
    QColor gedimmt = AppAccent::textColor();
    gedimmt.setAlphaF(0.7f);
    m_gelerntHinweis = textLabel({}, QStringLiteral("buffer-learned-note"), TextStyle::caption, karte,
                                 Qt::AlignLeft | Qt::AlignVCenter, gedimmt);
    kartenSpalte->addWidget(m_gelerntHinweis);
    m_zuruecksetzen = new QPushButton(karte);
    m_zuruecksetzen->setObjectName(QStringLiteral("buffer-reset"));
    setSymbol(m_zuruecksetzen, kSymbolRestore);
    // A click handler cannot wait, so the coroutine runs detached and has to look after the page's
    // lifetime itself.
    connect(m_zuruecksetzen, &QPushButton::clicked, this, [this] { startDetached(reset()); });
    kartenSpalte->addWidget(new FocusRing(m_zuruecksetzen, karte), 0, Qt::AlignLeading);
    m_gelernt = karte;
    zeilen->addWidget(karte);

    // Fixed: the seconds.
    auto *fest = new QWidget(liste);
    auto *festSpalte = new QVBoxLayout(fest);
    festSpalte->setContentsMargins(0, 0, 0, 0);
    festSpalte->setSpacing(6);
    m_menge = textLabel({}, QStringLiteral("buffer-amount"), TextStyle::heading, fest);
    m_menge->setContentsMargins(16, 0, 16, 0);
    festSpalte->addWidget(m_menge);
    m_festHinweis = hintLabel(QStringLiteral("buffer-hint"));
    m_festHinweis->setContentsMargins(16, 0, 16, 4);
    festSpalte->addWidget(m_festHinweis);
    auto *reglerReihe = new QHBoxLayout;
    m_regler = new SchiebeRegler(kReglerMin, kReglerMax, QStringLiteral("buffer-slider"), fest);
    // Each report from the slider redraws the page, so the amount, hint and chips follow the
    // handle. It is stored only when `gesetzt` is true, which spares the settings a write for the
    // steps in between.
    connect(m_regler, &SchiebeRegler::bewegt, this, [this](int wert, bool gesetzt) {
        // The first step from a stored value outside the range starts at the slider's end.
        m_secs = wert;
        aufbauen();
        if (gesetzt)
            save();
    });
    reglerReihe->addWidget(new FocusRing(m_regler, fest), 1);
    m_reglerWert = textLabel({}, QStringLiteral("buffer-slider-value"), TextStyle::body, fest);
    m_reglerWert->setMinimumWidth(48);
    reglerReihe->addWidget(m_reglerWert);
    festSpalte->addLayout(reglerReihe);
    auto *chipReihe = new QHBoxLayout;
    chipReihe->setSpacing(4);
    // The chips must be appended in the order of kChips, as aufbauen() pairs both lists by index.
    // Each handler captures its own copy of `wert`, because the loop variable is gone by the time
    // of the click.
    for (const int wert : kChips) {
        auto *chip =
            new AuswahlChip(QStringLiteral("%1 s").arg(wert), QStringLiteral("buffer-chip-%1").arg(wert), fest);
        connect(chip, &QAbstractButton::clicked, this, [this, wert] {
            m_secs = wert;
            aufbauen();
            save();
        });
        chipReihe->addWidget(new FocusRing(chip, fest));
        m_chips << chip;
    }
    chipReihe->addStretch(1);
    festSpalte->addLayout(chipReihe);
    m_fest = fest;
    zeilen->addWidget(fest);

    // The first fill has to come after the last widget is built, since aufbauen() writes to nearly
    // every member pointer.
    aufbauen();
    focusWithFirstFrame(m_schalter);
}

// The upper bounds belong to their step: 6 is still tight, 7 to 15 balanced, 16 to 35 calm, and
// from 36 on it is large. Of the chips, 5 is tight, 10 balanced, 20 and 30 calm, 45 and 60 large.
QString BufferSettingsScreen::hinweis(const L &texte, int sekunden)
{
    if (sekunden <= 6)
        return texte.setBufferHintTight();
    if (sekunden <= 15)
        return texte.setBufferHintBalanced();
    if (sekunden <= 35)
        return texte.setBufferHintCalm();
    return texte.setBufferHintLarge();
}

void BufferSettingsScreen::save()
{
    // The values are passed as arguments and not captured: arguments are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. Nothing in here touches the page, so it may close before the write is done.
    startDetached([](bool automatisch, int sekunden) -> QCoro::Task<> {
        co_await AppSettings::instance().saveBuffer(automatisch, sekunden);
    }(m_auto, sekunden(m_secs)));
}

QCoro::Task<> BufferSettingsScreen::reset()
{
    // The page may be deleted during the wait, and the coroutine's `this` would not notice. The
    // guarded pointer turns null then, and the redraw is skipped.
    const QPointer<BufferSettingsScreen> self(this);
    co_await AppSettings::instance().resetLearnedBuffer();
    if (self)
        aufbauen();
}

// Safe to repeat at any time: it derives everything from m_auto, m_secs and AppSettings, and
// changes none of them.
void BufferSettingsScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    // Without texts the page stays exactly as it is, visibility and values included; a later call
    // fills it.
    if (!texte)
        return;
    const L &t = *texte;
    const AppSettings &einst = AppSettings::instance();
    setTitle(t.setBufferTitle());
    m_intro->setText(t.setBufferIntro());
    m_schalter->setText(t.setBufferAuto());
    m_schalter->setZeile(t.setBufferAutoHint());
    m_schalter->setAn(m_auto);

    m_gelernt->setVisible(m_auto);
    m_gelerntTitel->setText(t.setBufferLearned());
    // A learned value below 1 means nothing has been learned yet. The row then names the start
    // value in effect for that kind of stream instead of showing "0 s".
    const auto gelernt = [&](bool live) {
        const int wert = live ? einst.bufferLearnedLive : einst.bufferLearnedVod;
        return wert < 1 ? t.setBufferStartValue(einst.effectiveBufferSecs(live)) : QStringLiteral("%1 s").arg(wert);
    };
    m_liveName->setText(t.setBufferLive());
    m_liveWert->setText(gelernt(true));
    m_vodName->setText(t.setBufferVod());
    m_vodWert->setText(gelernt(false));
    m_gelerntHinweis->setText(t.setBufferAppliesNext());
    m_zuruecksetzen->setText(t.setBufferResetLearned());

    m_fest->setVisible(!m_auto);
    // The texts use the unclamped value. A stored 90 reads "90 s" and selects no chip, while the
    // handle stands at its end, 60; m_secs keeps the 90 until the user picks something else.
    const int n = sekunden(m_secs);
    m_menge->setText(t.setBufferAmount(n));
    m_festHinweis->setText(hinweis(t, n));
    {
        // Placing the handle is no move of the user's.
        const QSignalBlocker still(m_regler);
        m_regler->setValue(std::clamp(n, kReglerMin, kReglerMax));
    }
    m_reglerWert->setText(QStringLiteral("%1 s").arg(n));
    // A chip is marked only on an exact match, so 12 s leaves all of them unmarked.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setGewaehlt(n == kChips[i]);
}

void BufferSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
