/*
 * Offers one switch that stores whether radio is on, with a line that names the current state. A
 * click runs radioSchalten(), which saves the opposite value, restores the old one if that fails,
 * and then has aufbauen() draw the switch from AppSettings. The page keeps no copy of the setting,
 * so a failed save cannot leave the switch on a value of its own.
 */
#include "features/settings/extra_inhalte_screen.h"

#include "core/config/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/settings/gruppe_wiedergabe_screen.h"
#include "features/settings/settings_row.h"
#include "features/shared/focus_ring.h"
#include "features/shared/tv_content_area.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvek {

ExtraInhalteScreen::ExtraInhalteScreen(QWidget *parent) : SettingsPage(QStringLiteral("extra-inhalte"), parent)
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    body()->addWidget(new TvContentArea(QStringLiteral("extra-inhalte"), flaeche, this));

    m_intro = hintLabel(QStringLiteral("extra-inhalte-intro"));
    spalte->addWidget(m_intro);
    m_radio =
        new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("extra-inhalte-radio"), this, MaterialSymbol::radio);
    // The title is the area's name in every language.
    m_radio->setText(QStringLiteral("Radio"));
    connect(m_radio, &SettingsRow::clicked, this, [this] { startDetached(radioSchalten()); });
    spalte->addWidget(new FocusRing(m_radio, this));

    aufbauen();
    focusWithFirstFrame(m_radio);
}

QCoro::Task<> ExtraInhalteScreen::radioSchalten()
{
    // A second OK while the first save runs would store the same value again.
    if (m_speichert)
        co_return;
    m_speichert = true;
    const QPointer<ExtraInhalteScreen> self(this);
    AppSettings &einst = AppSettings::instance();
    // Kept for the way back: if radio was off, true is saved, and after a failure false is saved
    // again.
    const bool vorher = einst.radio;
    QCoro::Task<bool> sichern = einst.saveRadio(!vorher);
    const bool gespeichert = co_await std::move(sichern);
    if (!gespeichert) {
        // Back to what is on the disk, and the shell with it.
        QCoro::Task<bool> zurueck = einst.saveRadio(vorher);
        // Awaited before `self` is checked, so the old value is restored even when the page has
        // closed meanwhile.
        co_await std::move(zurueck);
    }
    if (!self)
        co_return;
    // Cleared only after both saves, so that no click can start a new one between them.
    m_speichert = false;
    aufbauen();
    if (!gespeichert)
        Messenger::instance().zeigen(L::of(this).setNichtGespeichert(), GruppeWiedergabeScreen::kHinweisMs);
}

void ExtraInhalteScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    // Without texts the page stays as it is until the next call.
    if (!texte)
        return;
    const L &t = *texte;
    const bool an = AppSettings::instance().radio;
    setTitle(t.setExtraContent());
    m_intro->setText(t.setExtraContentIntro());
    m_radio->setAn(an);
    m_radio->setZeile(an ? t.setExtraRadioOn() : t.setExtraHidden());
}

void ExtraInhalteScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
