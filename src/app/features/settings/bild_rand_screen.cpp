/*
 * Lets the picture margin be set against a test frame that fills the screen, using a remote's
 * arrows and OK or the pointer. Keys arrive in `event`, `taste` gives them their meaning, and
 * `setRand` changes `m_rand` together with the marks and the text of the values. A short OK saves,
 * a held one resets. The new margin stays inside the screen until `speichern` stores it. Saving
 * and cancelling both set `m_fertig` first, so that only one of them closes the screen, and the
 * navigator is handed true or false as the result.
 */
#include "features/settings/bild_rand_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/key_codes.h"
#include "core/utils/ok_tasten.h"
#include "core/utils/scheduler.h"
#include "features/settings/bild_rand_beschreibung.h"
#include "features/shared/after_frame.h"
#include "features/shared/centered_column.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/material_symbol.h"
#include "features/shared/rahmen_marken.h"
#include "features/shared/rand_frei.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kTafelRand = 28;
constexpr int kAbstand = 14;
constexpr qreal kTafelRadius = 18;
constexpr int kTasteGroesse = 38;
constexpr int kKnopfHoehe = 40;

QColor gedimmt(qreal deckkraft)
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

// Hands the same label back, so that it can wrap a `textLabel` call.
QLabel *fett(QLabel *label)
{
    QFont schrift = label->font();
    schrift.setBold(true);
    label->setFont(schrift);
    return label;
}

// The panel in the middle of the test frame: dark, rounded, with a light border, so that its text reads over the
// frame's lines.
class Tafel final : public QWidget
{
public:
    explicit Tafel(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("bildrand-tafel")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
        painter.setBrush(QColor(14, 14, 16));
        // A pen is centred on its path, so the inset of half a pixel keeps the 1-pixel border
        // wholly inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTafelRadius, kTafelRadius);
    }
};

// A remote key drawn as a bordered box with its arrow.
class Taste final : public QWidget
{
public:
    Taste(int key, QWidget *parent) : QWidget(parent), m_key(key) { setFixedSize(kTasteGroesse, kTasteGroesse); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor rand = AppAccent::textColor();
        rand.setAlphaF(0.45f);
        painter.setPen(QPen(rand, 1.5));
        painter.setBrush(QColor(255, 255, 255, 14));
        // Half of the 1.5-pixel pen is 0.75, so an inset of 1 keeps the border from being cut off
        // at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        // The set has left and right arrows; up and down are the right one turned.
        const qreal winkel = m_key == Qt::Key_Up ? -90 : m_key == Qt::Key_Down ? 90 : 0;
        // With the origin in the middle the arrow turns in place. Qt's positive angles turn
        // clockwise on screen, so -90 makes the right arrow point up.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(winkel);
        const qreal s = kTasteGroesse * 0.6;
        paintMaterialSymbol(painter, QRectF(-s / 2, -s / 2, s, s),
                            m_key == Qt::Key_Left ? MaterialSymbol::arrowBack : MaterialSymbol::arrowForward,
                            AppAccent::textColor());
    }

private:
    int m_key;
};

} // namespace

// The awaited value is what the screen passes to `schliessen`: true after saving, false after
// cancelling.
QCoro::Task<bool> BildRandScreen::oeffnen(Scheduler *scheduler)
{
    co_return co_await Navigator::instance().pushUndWarten(
        [scheduler](QWidget *parent) { return new BildRandScreen(parent, scheduler); });
}

// The initialisers build on one another: `m_halten` uses `m_scheduler` and `m_marken` uses
// `m_rand`. Members are initialised in the order the class declares them, so that order must be
// kept. Editing starts from the stored margin.
BildRandScreen::BildRandScreen(QWidget *parent, Scheduler *scheduler)
    : QWidget(parent), m_scheduler(scheduler ? *scheduler : Scheduler::system()), m_halten(m_scheduler, this),
      m_rand(AppSettings::instance().bildRand.value()),
      m_marken(
          new RahmenMarken(m_rand, AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), this))
{
    // The screen is its own focus node: every key of the remote comes here.
    setObjectName(QStringLiteral("bildrand-tasten"));
    setFocusPolicy(Qt::StrongFocus);
    m_marken->setObjectName(QStringLiteral("bildrand-marken"));

    auto *tafel = new Tafel(this);
    tafel->setMaximumWidth(kTafelMax);
    auto *spalte = new QVBoxLayout(tafel);
    spalte->setContentsMargins(kTafelRand, kTafelRand - 4, kTafelRand, kTafelRand - 4);
    spalte->setSpacing(kAbstand);
    m_titel = fett(textLabel({}, QStringLiteral("bildrand-titel"), TextStyle::title, tafel, Qt::AlignCenter));
    m_anleitung =
        textLabel({}, QStringLiteral("bildrand-anleitung"), TextStyle::body, tafel, Qt::AlignCenter, gedimmt(0.75));
    spalte->addWidget(m_titel);
    spalte->addWidget(m_anleitung);

    auto *tastenZeile = new QHBoxLayout;
    tastenZeile->setSpacing(kAbstand * 2);
    tastenZeile->addStretch(1);
    // `retranslate` fills the captions by index, so its texts have to follow this same order.
    for (const int key : {int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up), int(Qt::Key_Down)}) {
        auto *hinweis = new QVBoxLayout;
        hinweis->setSpacing(6);
        hinweis->addWidget(new Taste(key, tafel), 0, Qt::AlignHCenter);
        QLabel *beschriftung = textLabel({}, {}, TextStyle::caption, tafel, Qt::AlignCenter, gedimmt(0.8));
        m_tastenTexte << beschriftung;
        hinweis->addWidget(beschriftung);
        tastenZeile->addLayout(hinweis);
    }
    tastenZeile->addStretch(1);
    spalte->addSpacing(4);
    spalte->addLayout(tastenZeile);
    spalte->addSpacing(4);

    m_werte = fett(
        textLabel({}, QStringLiteral("bildrand-werte"), TextStyle::heading, tafel, Qt::AlignCenter, m_marken->farbe()));
    m_hinweis =
        textLabel({}, QStringLiteral("bildrand-hinweis"), TextStyle::caption, tafel, Qt::AlignCenter, gedimmt(0.6));
    spalte->addWidget(m_werte);
    spalte->addWidget(m_hinweis);

    m_abbrechen = new QPushButton(tafel);
    m_abbrechen->setObjectName(QStringLiteral("bildrand-abbrechen"));
    m_abbrechen->setFlat(true);
    m_zuruecksetzen = new QPushButton(tafel);
    m_zuruecksetzen->setObjectName(QStringLiteral("bildrand-zuruecksetzen"));
    m_zuruecksetzen->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    m_speichern = new QPushButton(tafel);
    m_speichern->setObjectName(QStringLiteral("bildrand-speichern"));
    fuelle(m_speichern);
    auto *knopfZeile = new QHBoxLayout;
    knopfZeile->setSpacing(kAbstand);
    knopfZeile->addStretch(1);
    // For the pointer only: the arrows and OK belong to the frame.
    for (QPushButton *knopf : {m_abbrechen, m_zuruecksetzen, m_speichern}) {
        knopf->setFocusPolicy(Qt::NoFocus);
        knopf->setMinimumHeight(kKnopfHoehe);
        knopfZeile->addWidget(knopf);
    }
    spalte->addSpacing(4);
    spalte->addLayout(knopfZeile);
    connect(m_abbrechen, &QPushButton::clicked, this, [this] { abbrechen(); });
    connect(m_zuruecksetzen, &QPushButton::clicked, this, [this] { zuruecksetzen(); });
    connect(m_speichern, &QPushButton::clicked, this, [this] { startDetached(speichern()); });

    // The frame covers the whole panel, the band of the applied margin included; the panel stays inside it.
    auto *raster = new QGridLayout(this);
    raster->setContentsMargins(0, 0, 0, 0);
    // Both layouts share one grid cell and therefore overlap; `raise` puts the panel above the
    // marks.
    raster->addLayout(new RandFrei(m_marken), 0, 0);
    raster->addLayout(centeredColumn(tafel), 0, 0);
    tafel->raise();

    afterFrame(this, [this] { setFocus(Qt::OtherFocusReason); });
    // Starts the check that repeats itself until the screen is finished.
    m_scheduler.nachMs(kFokusMs, this, [this] { fokusHalten(); });
    retranslate();
}

// Handles keys here, ahead of QWidget's own key handling. Whatever `taste` does not want goes on
// to the base class.
bool BildRandScreen::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QWidget::event(event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::ShortcutOverride) {
        // The frame's keys come here before any shortcut of the window.
        const int k = key->key();
        // The same keys as in `taste`; one added there belongs here too, or a window shortcut
        // could take it first.
        const bool eigene = istAktivierTaste(logicalKeyFromQt(k)) || k == Qt::Key_Left || k == Qt::Key_Right ||
                            k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Escape || k == Qt::Key_Back;
        if (!eigene)
            return QWidget::event(event);
        // An accepted ShortcutOverride makes Qt deliver the key as an ordinary press, which then
        // reaches `taste`.
        key->accept();
        return true;
    }
    if (!taste(key))
        return QWidget::event(event);
    key->accept();
    return true;
}

// Returns whether the key was used up. OK acts on release, because only then is it known whether
// it was a short press or a hold.
bool BildRandScreen::taste(QKeyEvent *event)
{
    const int key = event->key();
    const bool unten = event->type() == QEvent::KeyPress;
    if (istAktivierTaste(logicalKeyFromQt(key))) {
        // Repeats of a held OK, and on X11 the release and press pairs they come as, change nothing.
        if (event->isAutoRepeat())
            return true;
        if (unten) {
            m_okGehalten = true;
            // When the time runs out, the flag is cleared before the reset, so the release that
            // follows no longer saves.
            m_halten.start(kHaltenMs, [this] {
                if (!m_okGehalten)
                    return;
                m_okGehalten = false;
                zuruecksetzen();
            });
            return true;
        }
        m_halten.cancel();
        // Still set only if the press arrived here and the hold time had not run out. The release
        // of an OK pressed before this screen had the focus therefore saves nothing.
        if (m_okGehalten) {
            m_okGehalten = false;
            startDetached(speichern());
        }
        return true;
    }
    if (!unten)
        return false;
    // Auto-repeats are not filtered for these keys, so a held arrow goes on stepping.
    switch (key) {
    case Qt::Key_Left:
        setRand(m_rand.schmaler());
        return true;
    case Qt::Key_Right:
        setRand(m_rand.breiter());
        return true;
    case Qt::Key_Up:
        setRand(m_rand.niedriger());
        return true;
    case Qt::Key_Down:
        setRand(m_rand.hoeher());
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        abbrechen();
        return true;
    default:
        return false;
    }
}

// After construction `m_rand` changes only here, which keeps the marks and the shown values in
// step with it.
void BildRandScreen::setRand(const BildRand &rand)
{
    if (rand == m_rand)
        return;
    m_rand = rand;
    m_marken->setRand(rand);
    m_werte->setText(bildRandBeschreibung(L::of(this), m_rand));
}

// Resets only what is shown; the stored margin stays as it is until `speichern`.
void BildRandScreen::zuruecksetzen()
{
    setRand(BildRand{});
}

void BildRandScreen::fokusHalten()
{
    // Ends the chain of checks, as no further one is scheduled.
    if (m_fertig)
        return;
    m_scheduler.nachMs(kFokusMs, this, [this] { fokusHalten(); });
    // Takes the focus back only while this is the top screen, so that one opened above it keeps
    // its own.
    if (isVisible() && Navigator::instance().top() == this && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> BildRandScreen::speichern()
{
    if (m_fertig)
        co_return;
    // Set before the wait, so that a second OK or a cancel during the save does nothing.
    m_fertig = true;
    // The screen may be destroyed while the save is pending; the pointer is null then and closing
    // is skipped.
    const QPointer<BildRandScreen> self = this;
    // Applies the margin to the whole interface at once and counts as the answer to the overscan question.
    co_await AppSettings::instance().saveBildRand(m_rand);
    if (self)
        Navigator::instance().schliessen(self, true);
}

// There is nothing to undo, since the edited margin was never applied. Once a save has begun, this
// has no effect.
void BildRandScreen::abbrechen()
{
    if (m_fertig)
        return;
    m_fertig = true;
    Navigator::instance().schliessen(this, false);
}

void BildRandScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void BildRandScreen::retranslate()
{
    const L texte = L::of(this);
    m_titel->setText(texte.bildRandEinstellenTitel());
    m_anleitung->setText(texte.bildRandAnleitung());
    const QString tastenTexte[] = {texte.bildRandSchmaler(), texte.bildRandBreiter(), texte.bildRandNiedriger(),
                                   texte.bildRandHoeher()};
    for (qsizetype i = 0; i < m_tastenTexte.size(); ++i)
        m_tastenTexte[i]->setText(tastenTexte[i]);
    // Built again from `m_rand`, because the wording and the decimals depend on the language.
    m_werte->setText(bildRandBeschreibung(texte, m_rand));
    m_hinweis->setText(texte.bildRandTastenHinweis());
    m_abbrechen->setText(texte.actionCancel());
    m_zuruecksetzen->setText(texte.bildRandZuruecksetzen());
    m_speichern->setText(texte.actionSave());
}

} // namespace tolvek
