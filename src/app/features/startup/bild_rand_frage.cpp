/*
 * Asks on a TV whether the picture fits, before startup goes on. vorschalten shows the page if the
 * question is due and otherwise continues at once. Activation keys are caught by an
 * application-wide event filter and turned into button clicks, while Back and the arrows are
 * handled in keyPressEvent. An answer or a saved adjustment ends in weiter, which continues
 * startup once. Until then a repeating timer keeps the focus on the buttons.
 */
#include "features/startup/bild_rand_frage.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/key_codes.h"
#include "core/utils/ok_tasten.h"
#include "core/utils/scheduler.h"
#include "features/settings/bild_rand_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/centered_column.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/rahmen_marken.h"
#include "features/shared/rand_frei.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_scope.h"
#include "features/startup/splash_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kFrageTitelGroesse = 28;
constexpr int kKnopfHoehe = 44;
constexpr int kKnopfBreite = 200;
constexpr int kAbstand = 16;

} // namespace

// With a shown count of 0 or 1 the question is still asked, with 2 no longer, even if it was never
// answered.
bool BildRandFrage::faellig()
{
    const AppSettings &settings = AppSettings::instance();
    return settings.tvMode && !settings.bildRandGefragt && settings.bildRandFrageGezeigt < 2;
}

void BildRandFrage::vorschalten(Scheduler *scheduler)
{
    if (!faellig()) {
        SplashScreen::continueAfterIntro();
        return;
    }
    Navigator::instance().replaceAll([scheduler](QWidget *parent) { return new BildRandFrage(parent, scheduler); },
                                     kBlendeMs);
}

// Without a scheduler the system one is used. Only a reference is kept, so a scheduler passed in
// must outlive the page.
BildRandFrage::BildRandFrage(QWidget *parent, Scheduler *scheduler)
    : QWidget(parent), m_scheduler(scheduler ? *scheduler : Scheduler::system()), m_sperre(m_scheduler, this),
      m_marken(new RahmenMarken(AppSettings::instance().bildRand.value(),
                                AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), this)),
      m_titel(textLabel({}, QStringLiteral("bildrand-frage-titel"), TextStyle::title, this, Qt::AlignCenter)),
      m_text(textLabel({}, QStringLiteral("bildrand-frage-text"), TextStyle::heading, this, Qt::AlignCenter,
                       [] {
                           QColor leiser = AppAccent::textColor();
                           leiser.setAlphaF(0.75f);
                           return leiser;
                       }())),
      m_knoepfe(new TvFocusScope(this)), m_passtSo(new QPushButton(m_knoepfe)), m_einstellen(new QPushButton(m_knoepfe))
{
    setObjectName(QStringLiteral("BildRandFrage"));
    setFocusPolicy(Qt::NoFocus);
    // Larger than a dialog's title: the question is the whole screen.
    QFont titelSchrift = m_titel->font();
    titelSchrift.setPixelSize(kFrageTitelGroesse);
    titelSchrift.setBold(true);
    m_titel->setFont(titelSchrift);
    m_marken->setObjectName(QStringLiteral("bildrand-marken"));

    m_passtSo->setObjectName(QStringLiteral("bildrand-passt-so"));
    fuelle(m_passtSo);
    m_einstellen->setObjectName(QStringLiteral("bildrand-einstellen"));
    m_einstellen->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    auto *knopfZeile = new QHBoxLayout(m_knoepfe);
    knopfZeile->setContentsMargins(0, 0, 0, 0);
    knopfZeile->setSpacing(kAbstand);
    knopfZeile->addStretch(1);
    for (QPushButton *knopf : {m_passtSo, m_einstellen}) {
        knopf->setFocusPolicy(Qt::StrongFocus);
        knopf->setMinimumSize(kKnopfBreite, kKnopfHoehe);
        knopfZeile->addWidget(knopf);
    }
    knopfZeile->addStretch(1);
    // Pointer input counts only after the first second, like the keys.
    connect(m_passtSo, &QPushButton::clicked, this, [this] {
        if (!m_gesperrt)
            beantwortet();
    });
    // m_fertig is tested here because einstellen does not test it itself; beantwortet does.
    connect(m_einstellen, &QPushButton::clicked, this, [this] {
        if (!m_gesperrt && !m_fertig)
            startDetached(einstellen());
    });

    auto *spalteWidget = new QWidget(this);
    spalteWidget->setMaximumWidth(kSpalteMax);
    auto *spalte = new QVBoxLayout(spalteWidget);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(kAbstand);
    m_titel->setParent(spalteWidget);
    m_text->setParent(spalteWidget);
    spalte->addWidget(m_titel);
    spalte->addWidget(m_text);
    spalte->addSpacing(kAbstand);
    m_knoepfe->setParent(spalteWidget);
    spalte->addWidget(m_knoepfe);

    // The test frame covers the whole panel, the band the applied margin leaves included; the text stays inside.
    auto *raster = new QGridLayout(this);
    raster->setContentsMargins(0, 0, 0, 0);
    raster->addLayout(new RandFrei(m_marken), 0, 0);
    raster->addLayout(centeredColumn(spalteWidget), 0, 0);
    // Column and test frame share one grid cell and overlap, so the stacking order decides which
    // is on top.
    spalteWidget->raise();

    // The frame is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(&AppSettings::instance().bildRand, &ObservableSignal::changed, m_marken,
            [marken = m_marken] { marken->setRand(AppSettings::instance().bildRand.value()); });
    // Counted before any answer: a start that ends here has still shown the question.
    startDetached([]() -> QCoro::Task<> { co_await AppSettings::instance().saveBildRandFrageGezeigt(); }());
    // Until this fires, clicks, activation keys and Back have no effect; the arrows already move
    // the focus.
    m_sperre.start(kSperreMs, [this] { m_gesperrt = false; });
    // Before any button: the buttons' own OK handling must not see the keys first.
    qApp->installEventFilter(this);
    afterFrame(m_passtSo, [knopf = m_passtSo] { knopf->setFocus(Qt::OtherFocusReason); });
    m_scheduler.nachMs(kFokusMs, this, [this] { fokusHalten(); });
    retranslate();
}

// Being installed on the application, the filter sees the events of all its widgets, so it first
// narrows them down to key events inside this page. Consuming both press and release keeps the
// button from clicking a second time by itself.
bool BildRandFrage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!watched->isWidgetType() || !isAncestorOf(static_cast<QWidget *>(watched)))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad modifier is allowed so that Enter on the number block counts; with Ctrl, Shift or
    // Alt the key passes through.
    if (key->modifiers() & ~Qt::KeypadModifier || !istAktivierTaste(logicalKeyFromQt(key->key())))
        return false;
    // Accepting a ShortcutOverride makes Qt deliver the key as a normal press instead of
    // triggering a shortcut. The action waits for that press and its release.
    key->accept();
    if (type != QEvent::ShortcutOverride)
        aktivierTaste(key);
    return true;
}

// The press arms, the release clicks. A key pressed during the lock and released after it does
// nothing, because m_okWartet was set to false at the press.
void BildRandFrage::aktivierTaste(QKeyEvent *event)
{
    // A held key repeats as presses (and on X11 as release and press pairs), all flagged: none of them counts.
    if (m_fertig || event->isAutoRepeat())
        return;
    if (event->type() == QEvent::KeyPress) {
        m_okWartet = !m_gesperrt;
        return;
    }
    const bool los = m_okWartet && !m_gesperrt;
    // Disarmed before the click, which may leave the page; a further release needs a new press.
    m_okWartet = false;
    // The button focused at the release is clicked, even if another had the focus at the press.
    auto *knopf = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    if (los && knopf && isAncestorOf(knopf))
        knopf->click();
}

void BildRandFrage::keyPressEvent(QKeyEvent *event)
{
    const int taste = event->key();
    if (taste == Qt::Key_Escape || taste == Qt::Key_Back) {
        event->accept();
        // The question cannot be left: after the first second, Back means the picture is fine.
        if (!m_gesperrt && !event->isAutoRepeat())
            beantwortet();
        // Back is consumed during the lock as well, so it does not travel on to a parent widget.
        return;
    }
    if (const std::optional<FocusDirection> richtung = directionOfKey(taste)) {
        event->accept();
        moveFocusDirectional(m_knoepfe, *richtung);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BildRandFrage::fokusHalten()
{
    if (m_fertig)
        return;
    // Renewed before the checks below, so the keeper goes on while the page is covered and acts
    // again once it is back on top. Only m_fertig ends the chain.
    m_scheduler.nachMs(kFokusMs, this, [this] { fokusHalten(); });
    // Not while the adjuster lies on top.
    if (!isVisible() || Navigator::instance().top() != this)
        return;
    const QWidget *fokus = QApplication::focusWidget();
    if (!fokus || !m_knoepfe->isAncestorOf(fokus))
        m_passtSo->setFocus(Qt::OtherFocusReason);
}

void BildRandFrage::beantwortet()
{
    if (m_fertig)
        return;
    // Startup does not wait for the save, which may outlast the page. The lambda captures nothing
    // because the closure is gone after this statement, while its coroutine may still be running.
    startDetached([]() -> QCoro::Task<> { co_await AppSettings::instance().saveBildRandGefragt(); }());
    weiter();
}

void BildRandFrage::weiter()
{
    if (m_fertig)
        return;
    // Set before startup continues, so a late click, key or adjuster result cannot continue it
    // twice.
    m_fertig = true;
    SplashScreen::continueAfterIntro();
}

QCoro::Task<> BildRandFrage::einstellen()
{
    // The page may be destroyed while the adjuster is open, so members are touched after the wait
    // only if this guard still holds.
    const QPointer<BildRandFrage> self = this;
    const bool gespeichert = co_await BildRandScreen::oeffnen(&m_scheduler);
    // Saving has set the answer; cancelled, the question stays and the focus keeper brings the focus back.
    if (self && gespeichert)
        self->weiter();
}

void BildRandFrage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Also supplies the first texts, since the constructor creates labels and buttons empty; a
// language change runs it again.
void BildRandFrage::retranslate()
{
    const L &texte = L::of(this);
    m_titel->setText(texte.bildRandFrageTitel());
    m_text->setText(texte.bildRandFrageText());
    m_passtSo->setText(texte.bildRandPasstSo());
    m_einstellen->setText(texte.bildRandEinstellen());
}

} // namespace tolvek
