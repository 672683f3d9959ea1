/*
 * Lets the user choose the picture size of playback. The constructor makes one radio row for each
 * entry of kWerte, and aufbauen() fills in the words, the checked row and the learned rates from
 * AppSettings. A click runs waehlen(), which waits for the save and then calls aufbauen() again,
 * so the mark follows the stored setting and not the click itself. A language change goes through
 * aufbauen() as well.
 */
#include "features/settings/video_scale_screen.h"

#include "core/config/app_settings.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/gruppe_wiedergabe_screen.h"
#include "features/settings/settings_row.h"
#include "features/shared/focus_ring.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tolvek {

namespace {

/// Pixels of one 1920 × 1080 picture.
constexpr double kBild1080 = 1920.0 * 1080.0;

// Rounds before the cast, which alone would cut 62.6 down to 62.
int gerundet(double wert)
{
    return int(std::round(wert)); // halves away from zero
}

} // namespace

VideoScaleScreen::VideoScaleScreen(QWidget *parent) : SettingsPage(QStringLiteral("videoscale"), parent)
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    spalte->setSpacing(4);
    body()->addWidget(new TvContentArea(QStringLiteral("videoscale"), flaeche, this));

    m_intro = hintLabel(QStringLiteral("videoscale-intro"));
    spalte->addWidget(m_intro);
    m_messung =
        textLabel({}, QStringLiteral("videoscale-messung"), TextStyle::body, this, Qt::AlignLeft | Qt::AlignVCenter,
                  AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary());
    m_messung->setContentsMargins(16, 4, 16, 12);
    spalte->addWidget(m_messung);
    for (const double wert : kWerte) {
        // The object name carries the percentage: 0.75 gives videoscale-75, and the automatic 0.0
        // gives videoscale-0.
        auto *karte =
            new SettingsRow(SettingsRow::Art::radio, QStringLiteral("videoscale-%1").arg(gerundet(wert * 100)), this);
        // The value is captured by copy, because the loop variable is gone when the click comes.
        connect(karte, &SettingsRow::clicked, this, [this, wert] { startDetached(waehlen(wert)); });
        spalte->addWidget(new FocusRing(karte, this));
        // The list keeps the order of kWerte, on which aufbauen() relies when it looks up texts
        // and values by index.
        m_karten << karte;
    }

    aufbauen();
    focusWithFirstFrame(m_karten.front());
}

// Comparing with == works here because 0, 1 and 0.75 are exactly representable as double.
QString VideoScaleScreen::label(const L &texte, double scale)
{
    if (scale == 0.0)
        return texte.setVideoScaleAuto();
    if (scale == 1.0)
        return texte.setVideoScaleFull();
    if (scale == 0.75)
        return QStringLiteral("75 %");
    return QStringLiteral("50 %");
}

// The page may be closed while the save runs, so it is checked before any widget is touched.
QCoro::Task<> VideoScaleScreen::waehlen(double wert)
{
    const QPointer<VideoScaleScreen> self(this);
    co_await AppSettings::instance().saveVideoScale(wert);
    if (!self)
        co_return;
    aufbauen();
    Messenger::instance().schliessen();
    Messenger::instance().zeigen(L::of(this).setAppliesNextPicture(), GruppeWiedergabeScreen::kHinweisMs);
}

void VideoScaleScreen::aufbauen()
{
    // Without texts at hand the page is left as it is.
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    const AppSettings &einst = AppSettings::instance();
    setTitle(t.setVideoScaleTitle());
    m_intro->setText(t.setVideoScaleIntro());

    const double kopie = einst.learnedPixelRateFor(QStringLiteral("copy"));
    const double direkt = einst.learnedPixelRateFor(QStringLiteral("direct"));
    QStringList zeilen;
    // The rates appear only in automatic mode, and a path whose rate is not above 0 gets no line.
    if (einst.videoScale == 0.0 && (kopie > 0 || direkt > 0)) {
        // A rate of 124 416 000 pixels per second gives 124 million and, divided by the 2 073 600
        // pixels of one picture, 60 pictures per second.
        if (kopie > 0)
            zeilen << t.setVideoScaleSafePathRate(gerundet(kopie / 1e6), gerundet(kopie / kBild1080));
        if (direkt > 0)
            zeilen << t.setVideoScaleFastPathRate(gerundet(direkt / 1e6));
        zeilen << t.setVideoScaleRateHint();
    }
    m_messung->setText(zeilen.join(QLatin1Char('\n')));
    // Hidden when empty, since its margins would otherwise leave a gap above the rows.
    m_messung->setVisible(!zeilen.isEmpty());

    // Both arrays follow the order of kWerte; a new value there needs an entry in each, as the
    // loop indexes them by row.
    const QString titel[] = {t.setVideoScaleAuto(), t.setVideoScaleFull(), QStringLiteral("75 %"),
                             QStringLiteral("50 %")};
    const QString hinweis[] = {t.setVideoScaleAutoHint(), t.setVideoScaleFullHint(), t.setVideoScale75Hint(),
                               t.setVideoScale50Hint()};
    for (qsizetype i = 0; i < m_karten.size(); ++i) {
        m_karten[i]->setText(titel[i]);
        m_karten[i]->setZeile(hinweis[i]);
        m_karten[i]->setAn(einst.videoScale == kWerte[i]);
    }
}

void VideoScaleScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
