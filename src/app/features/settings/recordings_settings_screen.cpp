/*
 * Shows the folder that recordings go into and lets the user pick another or go back to the
 * default. A pick runs from the folder browser through the write probe: a folder that passes is
 * saved, one that fails gets a dialog and leaves the setting alone. Picking and resetting both end
 * in speichern(), which reads the setting back into m_pfad, the value that retranslate() draws the
 * rows from. The page can be destroyed during a wait, so the coroutines check a QPointer before
 * they touch it again.
 */
#include "features/settings/recordings_settings_screen.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/storage/speicher_orte.h"
#include "core/utils/detached_task.h"
#include "features/settings/directory_browser_screen.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr qint64 kHinweisMs = 3000;

} // namespace

// An empty std::function counts as false, so a caller that passes no probe gets the default one.
RecordingsSettingsScreen::RecordingsSettingsScreen(QWidget *parent, Schreibprobe probe)
    : SettingsPage(QStringLiteral("recordings-settings"), parent),
      m_probe(probe ? std::move(probe) : Schreibprobe(&SpeicherOrte::schreibbar)),
      m_pfad(AppSettings::instance().recordingsPath)
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    body()->addWidget(scrollingColumn(spalte));
    spalte->setSpacing(4);

    // Where recordings go now: information, not a control.
    m_ort = new SettingsRow(SettingsRow::Art::schlicht, QStringLiteral("recordings-current"), this, kSymbolFolder);
    // Shut to focus and to the mouse alike: clicks pass through the row, and the traversal leaves
    // it out.
    m_ort->setFocusPolicy(Qt::NoFocus);
    m_ort->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSkipTraversal(m_ort);
    // Worn in a ring that never lights, so that it lines up with the rows below.
    spalte->addWidget(new FocusRing(m_ort, this));
    spalte->addSpacing(8);

    m_waehlen = new SettingsRow(SettingsRow::Art::weiter, QStringLiteral("recordings-pick"), this, kSymbolFolderOpen);
    connect(m_waehlen, &SettingsRow::clicked, this, [this] { startDetached(pickRecordingsDir()); });
    spalte->addWidget(new FocusRing(m_waehlen, this));
    m_zurueck = new SettingsRow(SettingsRow::Art::schlicht, QStringLiteral("recordings-reset"), this, kSymbolRestore);
    connect(m_zurueck, &SettingsRow::clicked, this, [this] { startDetached(resetDir()); });
    spalte->addWidget(new FocusRing(m_zurueck, this));

    m_hinweis = hintLabel(QStringLiteral("recordings-android-hint"));
    m_hinweis->setFont(textFont(TextStyle::caption, m_hinweis->font()));
    spalte->addSpacing(8);
    spalte->addWidget(m_hinweis);

    // Needs all the rows, as it writes to each; it also decides whether the reset row shows at
    // first.
    retranslate();
    // The pick row is there in both states, while the reset row is hidden as long as the default
    // folder is in effect.
    focusWithFirstFrame(m_waehlen);
}

QCoro::Task<> RecordingsSettingsScreen::pickRecordingsDir()
{
    // A second OK while the picker is being pushed opens no second one.
    if (m_waehlt)
        co_return;
    // Stays set through browsing and the probe. It is cleared on a cancel and once the probe has
    // answered, so a refused folder can be followed by another pick.
    m_waehlt = true;
    const QPointer<RecordingsSettingsScreen> self(this);
    QCoro::Task<std::optional<QString>> wahl = DirectoryBrowserScreen::waehlen(m_pfad);
    const std::optional<QString> pfad = co_await std::move(wahl);
    if (!self)
        co_return;
    if (!pfad) {
        m_waehlt = false;
        co_return;
    }
    QCoro::Task<bool> probe = m_probe(*pfad);
    const bool schreibbar = co_await std::move(probe);
    if (!self)
        co_return;
    m_waehlt = false;
    if (!schreibbar) {
        co_await ablehnen(*pfad);
        co_return;
    }
    co_await speichern(*pfad);
}

QCoro::Task<> RecordingsSettingsScreen::ablehnen(QString pfad)
{
    CrashLog::note(QStringLiteral("AUFNAHMEORT ABGELEHNT (nicht beschreibbar): ") + pfad);
    auto *dialog = new AntwortDialog(this, QStringLiteral("recordings-not-writable"));
    const L t = L::of(dialog);
    dialog->setTitel(t.setRecordingsNotWritableTitle());
    dialog->inhalt()->addWidget(textLabel(t.setRecordingsNotWritableBody(pfad),
                                          QStringLiteral("recordings-not-writable-text"), TextStyle::body,
                                          dialog->tafel()));
    dialog->addMainButton(t.actionOk(), QStringLiteral("recordings-not-writable-ok"), QStringLiteral("ok"));
    dialog->closeWith(this);
    co_await AntwortDialog::oeffneUndWarte(dialog);
}

QCoro::Task<> RecordingsSettingsScreen::resetDir()
{
    // The default folder is stored as no path at all, and unlike a picked one it is not probed
    // here.
    co_await speichern(std::nullopt);
}

QCoro::Task<> RecordingsSettingsScreen::speichern(std::optional<QString> pfad)
{
    const QPointer<RecordingsSettingsScreen> self(this);
    AppSettings &einst = AppSettings::instance();
    // Kept for the way back: with /a in effect and a failed save of /b, the setting returns to /a
    // and the page goes on showing /a.
    const std::optional<QString> vorher = einst.recordingsPath;
    QCoro::Task<bool> sichern = einst.saveRecordingsDir(std::move(pfad));
    const bool gespeichert = co_await std::move(sichern);
    // What could not be written does not stay in effect either.
    if (!gespeichert)
        einst.recordingsPath = vorher;
    // Checked only after the setting was put back, because that belongs to the whole application
    // and must be right even when the page has gone.
    if (!self)
        co_return;
    // Asked before retranslate(), since a widget that gets hidden loses the focus and the answer
    // would then be no.
    const bool hatteFokus = m_zurueck->hasFocus();
    m_pfad = einst.recordingsPath;
    retranslate();
    // After a reset the row has gone with the choice.
    if (hatteFokus && !m_zurueck->isVisible())
        m_waehlen->setFocus(Qt::OtherFocusReason);
    if (!gespeichert)
        Messenger::instance().zeigen(L::of(this).setNichtGespeichert(), kHinweisMs);
}

void RecordingsSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void RecordingsSettingsScreen::retranslate()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    setTitle(t.navRecordings());
    m_ort->setText(t.setRecordingsCurrentPath());
    m_ort->setZeile(m_pfad.value_or(t.setRecordingsDefaultPath(QStringLiteral("IPTV-Aufnahmen"))));
    m_waehlen->setText(t.setRecordingsPickDir());
    m_waehlen->setZeile(t.setRecordingsUsbHint());
    m_zurueck->setText(t.setResetToDefault());
    // The parent is the focus ring around the row; hiding it takes the row along, which is what
    // speichern() sees through isVisible().
    m_zurueck->parentWidget()->setVisible(m_pfad.has_value());
    m_hinweis->setText(t.setRecordingsAndroidHint());
}

} // namespace tolvek
