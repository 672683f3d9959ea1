/*
 * Shows two switches for starting by itself, one after switching on and one after waking, and
 * carries each change through to the stored settings, the autostart entry and the native channel.
 * A click runs schalten(), which changes the setting, redraws through aufbauen() and then awaits
 * apply(). The first switch shows m_eintrag, which begins as the stored value and is replaced by
 * what eintragLesen() finds on the disk; the second shows the stored setting directly. The work
 * runs in detached coroutines that may outlive the page, so members are touched after a wait only
 * while a QPointer to the page still holds.
 */
#include "features/settings/auto_start_settings_screen.h"

#include "core/config/app_settings.h"
#include "core/config/autostart_eintrag.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/detached_task.h"
#include "core/utils/method_channel.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/focus_ring.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantMap>

namespace tolvek {

namespace {

// The note under the wake switch starts where the switch's text does, after its symbol.
constexpr int kFehltEinzug = 56;

} // namespace

AutoStartSettingsScreen::AutoStartSettingsScreen(QWidget *parent)
    : SettingsPage(QStringLiteral("autostart-settings"), parent), m_eintrag(AppSettings::instance().autoStartOnBoot)
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    body()->addWidget(scrollingColumn(spalte));
    spalte->setSpacing(4);

    m_intro = hintLabel(QStringLiteral("autostart-intro"));
    spalte->addWidget(m_intro);
    m_boot = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("autostart-boot"), this,
                             MaterialSymbol::rocketLaunch);
    // True stands for the start after switching on, false for the wake switch below; only the
    // first touches the autostart entry.
    connect(m_boot, &SettingsRow::clicked, this, [this] { startDetached(schalten(true)); });
    spalte->addWidget(new FocusRing(m_boot, this));
    m_wake =
        new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("autostart-wake"), this, MaterialSymbol::schedule);
    connect(m_wake, &SettingsRow::clicked, this, [this] { startDetached(schalten(false)); });
    spalte->addWidget(new FocusRing(m_wake, this));
    // Only waking has no counterpart on this system; the start after switching on works, so the note stands
    // under the wake switch and nowhere else.
    m_infoFehlt = textLabel({}, QStringLiteral("autostart-wake-unsupported"), TextStyle::caption, this,
                            Qt::AlignLeft | Qt::AlignVCenter, AppAccent::errorColor());
    m_infoFehlt->setContentsMargins(kFehltEinzug, 0, 16, 0);
    spalte->addWidget(m_infoFehlt);
    spalte->addSpacing(12);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("autostart-info"));
    box->setFrameShape(QFrame::StyledPanel);
    auto *reihe = new QHBoxLayout(box);
    reihe->setContentsMargins(16, 12, 16, 12);
    reihe->setSpacing(12);
    auto *symbol = new QLabel(box);
    symbol->setPixmap(materialPixmap(kSymbolInfo, 24, AppAccent::textColor(), devicePixelRatioF()));
    reihe->addWidget(symbol, 0, Qt::AlignTop);
    auto *texte = new QVBoxLayout;
    texte->setSpacing(6);
    m_infoTitel = textLabel({}, QStringLiteral("autostart-info-title"), TextStyle::heading, box);
    m_infoText = textLabel({}, QStringLiteral("autostart-info-text"), TextStyle::body, box);
    texte->addWidget(m_infoTitel);
    texte->addWidget(m_infoText);
    reihe->addLayout(texte, 1);
    spalte->addWidget(box);

    // Fills in the texts, since the labels above are created empty, and shows the stored state
    // until the disk has been read.
    aufbauen();
    focusWithFirstFrame(m_boot);
    // Comes last because eintragLesen() ends in aufbauen(), which uses every row and label created
    // above.
    startDetached(eintragLesen());
}

// Replaces the stored value on display with the real state of the entry, which may have been
// changed outside the program. The setting itself is not written here.
QCoro::Task<> AutoStartSettingsScreen::eintragLesen()
{
    const QPointer<AutoStartSettingsScreen> self(this);
    const bool aktiv = co_await AutostartEintrag::aktiv();
    if (!self)
        co_return;
    m_eintrag = aktiv;
    aufbauen();
}

// The switch reacts at once: setting and display change before the first wait, and only then does
// apply() begin to write.
QCoro::Task<> AutoStartSettingsScreen::schalten(bool beimStart)
{
    AppSettings &einst = AppSettings::instance();
    if (beimStart) {
        // Inverts what the switch shows, not what is stored. If the setting says on but the entry
        // is gone, the switch shows off, and a click asks for on and writes the entry again.
        einst.autoStartOnBoot = !m_boot->an();
        m_eintrag = einst.autoStartOnBoot;
    } else {
        einst.autoStartOnWake = !einst.autoStartOnWake;
    }
    aufbauen();
    co_await apply(beimStart);
}

// Carries on to the end even when the page is closed meanwhile, so a change is not left half
// stored. The settings object is a singleton and stays usable after each wait; only m_eintrag and
// the display need the page.
QCoro::Task<> AutoStartSettingsScreen::apply(bool eintragAendern)
{
    const QPointer<AutoStartSettingsScreen> self(this);
    AppSettings &einst = AppSettings::instance();
    co_await einst.saveAutoStart();
    if (eintragAendern) {
        const std::optional<QString> fehler = co_await AutostartEintrag::setzen(einst.autoStartOnBoot);
        if (fehler) {
            CrashLog::note(QStringLiteral("AUTOSTART Eintrag nicht geschrieben: ") + *fehler);
            // The switch and the stored value follow what is really on the disk.
            const bool aktiv = co_await AutostartEintrag::aktiv();
            // Example: switching on fails and no entry exists, so the setting goes from true back
            // to false and is saved a second time.
            einst.autoStartOnBoot = aktiv;
            co_await einst.saveAutoStart();
            if (self) {
                m_eintrag = aktiv;
                aufbauen();
            }
        }
    }
    // Built after the correction above, so the native side hears the final state and not the one
    // that was asked for.
    const QVariant werte = QVariantMap{{QStringLiteral("onBoot"), einst.autoStartOnBoot},
                                       {QStringLiteral("onWake"), einst.autoStartOnWake}};
    const MethodChannel kanal(QStringLiteral("qvn/autostart"));
    QCoro::Task<MethodCallResult> ruf = kanal.invoke(QStringLiteral("set"), werte);
    const MethodCallResult antwort = co_await std::move(ruf);
    // No native side, or one that refuses, changes nothing here; a call that could not be made at all is a fault.
    const bool eigenerFehler =
        antwort.errorCode == QLatin1String("bad_arguments") || antwort.errorCode == QLatin1String("bad_reply");
    if (!antwort.ok && !antwort.notImplemented && eigenerFehler)
        CrashLog::write(QStringLiteral("Zone"), antwort.errorMessage, CrashLog::aktuellerStapel());
}

// Can be called at any time and as often as needed; it creates nothing. Without texts for this
// widget it leaves the display as it is.
void AutoStartSettingsScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    const AppSettings &einst = AppSettings::instance();
    setTitle(t.setStart());
    m_intro->setText(t.setAutoStartIntro());
    m_boot->setText(t.setAutoStartOnBoot());
    m_boot->setZeile(t.setAutoStartOnBootHint());
    // Follows the entry on the disk, while the wake switch below has only its stored value to
    // show.
    m_boot->setAn(m_eintrag);
    m_wake->setText(t.setAutoStartOnWake());
    m_wake->setZeile(t.setAutoStartOnWakeHint());
    m_wake->setAn(einst.autoStartOnWake);
    m_infoTitel->setText(t.setAutoStartFailTitle());
    m_infoText->setText(t.setAutoStartFailHint());
    m_infoFehlt->setText(t.setAutoStartUnsupported());
}

// The texts are set by code, so a new language reaches them only through another aufbauen().
void AutoStartSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
