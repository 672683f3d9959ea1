/*
 * Lets the user walk the local folders and hands the chosen one back to a waiting coroutine.
 * waehlen() pushes the page; init() then checks the storage permission, collects the storage
 * places and opens a first folder, in that order, because the start folder can depend on the
 * places. The listing itself lies with OrdnerAnsicht, to which this page adds the permission card,
 * the rescan chip and a button in the bar. m_recht, m_sucht and m_orte hold the state, and
 * zeigen() and chipsBauen() carry it to the widgets.
 */
#include "features/settings/directory_browser_screen.h"

#include "core/utils/detached_task.h"
#include "features/settings/ordner_ansicht.h"
#include "features/settings/settings_symbole.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

DirectoryBrowserScreen::DirectoryBrowserScreen(std::optional<QString> start, QWidget *parent)
    : SettingsPage(QStringLiteral("folder-browser"), parent)
{
    setFocusPolicy(Qt::ClickFocus);

    m_dieser = new QPushButton(this);
    m_dieser->setObjectName(QStringLiteral("folder-browser-this"));
    m_dieser->setFlat(true);
    setSymbol(m_dieser, MaterialSymbol::check);
    m_dieser->hide();
    connect(m_dieser, &QPushButton::clicked, this, [this] { nehmen(); });
    barActions()->addWidget(new FocusRing(m_dieser, this));

    OrdnerAnsicht::Optionen optionen;
    optionen.name = QStringLiteral("folder-browser");
    // This callback has to have run before retranslate() below, which writes to the widgets that
    // teileBauen() creates.
    optionen.teile = [this](OrdnerAnsicht &ansicht) { teileBauen(ansicht); };
    m_ansicht = new OrdnerAnsicht(std::move(optionen), this);
    body()->addWidget(m_ansicht, 1);
    connect(m_ansicht, &OrdnerAnsicht::ordnerGenommen, this, [this] { nehmen(); });
    // The button in the bar stays hidden until a folder is open, as nehmen() has nothing to hand
    // over before that.
    connect(m_ansicht, &OrdnerAnsicht::gezeigt, this, [this] { m_dieser->setVisible(offen().has_value()); });

    retranslate();
    focusWithFirstFrame(m_ansicht->liste());
    // A QCoro task runs at once up to its first suspension, so it is started last, when the
    // widgets that zeigen() touches exist.
    startDetached(init(std::move(start)));
}

// Works on the view passed in, because m_ansicht may not be assigned yet while the view is being
// built.
void DirectoryBrowserScreen::teileBauen(OrdnerAnsicht &ansicht)
{
    auto *karte = new QFrame(&ansicht);
    karte->setObjectName(QStringLiteral("folder-browser-permission"));
    karte->setFrameShape(QFrame::StyledPanel);
    auto *kartenSpalte = new QVBoxLayout(karte);
    kartenSpalte->setContentsMargins(12, 12, 12, 12);
    m_rechtText = textLabel({}, QStringLiteral("folder-browser-permission-text"), TextStyle::body, karte);
    kartenSpalte->addWidget(m_rechtText);
    m_rechtKnopf = new QPushButton(karte);
    m_rechtKnopf->setObjectName(QStringLiteral("folder-browser-permission-button"));
    connect(m_rechtKnopf, &QPushButton::clicked, this, [this] { startDetached(rechtErbitten()); });
    kartenSpalte->addWidget(new FocusRing(m_rechtKnopf, karte), 0, Qt::AlignLeading);
    karte->hide();
    m_rechtKarte = karte;
    ansicht.einfuegen(karte, OrdnerAnsicht::Stelle::vorOrten);

    QWidget *chips = ansicht.chips();
    auto *neu = new AuswahlChip({}, QStringLiteral("folder-browser-rescan"), chips, MaterialSymbol::refresh);
    connect(neu, &QAbstractButton::clicked, this, [this] { startDetached(suchen()); });
    m_neuSuchen = neu;
    ansicht.chipAnfuegen(new FocusRing(neu, chips));
    m_ring = new LadeRing(chips, 2);
    m_ring->setFixedSize(20, 20);
    m_ring->hide();
    ansicht.chipAnfuegen(m_ring);
}

std::optional<QString> DirectoryBrowserScreen::offen() const
{
    return m_ansicht->offen();
}

QCoro::Task<std::optional<QString>> DirectoryBrowserScreen::waehlen(std::optional<QString> start)
{
    // Shared by this coroutine and the page's connection, so the path can outlive the page that
    // set it.
    auto gewaehlt = std::make_shared<std::optional<QString>>();
    Navigator::Route route = [gewaehlt, start](QWidget *parent) {
        auto *seite = new DirectoryBrowserScreen(start, parent);
        connect(seite, &DirectoryBrowserScreen::gewaehlt, seite, [gewaehlt](const QString &pfad) { *gewaehlt = pfad; });
        return seite;
    };
    QCoro::Task<bool> seite = Navigator::instance().pushUndWarten(std::move(route));
    const bool mitErgebnis = co_await std::move(seite);
    // A page closed without a result gives none, whatever the shared value holds.
    co_return mitErgebnis ? *gewaehlt : std::nullopt;
}

QCoro::Task<> DirectoryBrowserScreen::init(std::optional<QString> start)
{
    // The page can be destroyed while the task is suspended; after a co_await this guarded pointer
    // decides whether members may still be touched.
    const QPointer<DirectoryBrowserScreen> self(this);
    co_await rechtPruefen();
    if (!self)
        co_return;
    co_await suchen();
    if (!self)
        co_return;
    QString ordner;
    // A `start` that was deleted or names a file is skipped: with the places /a and /b the page
    // then opens /a, with no places the working folder.
    if (start && !start->isEmpty() && QFileInfo(*start).isDir())
        ordner = *start;
    else if (!m_orte.isEmpty())
        ordner = m_orte.front().path;
    else
        ordner = QDir::currentPath();
    co_await m_ansicht->oeffnen(ordner);
}

QCoro::Task<> DirectoryBrowserScreen::rechtPruefen()
{
    const QPointer<DirectoryBrowserScreen> self(this);
    const bool recht = co_await SpeicherRecht::erteilt();
    if (!self)
        co_return;
    m_recht = recht;
    zeigen();
}

QCoro::Task<> DirectoryBrowserScreen::suchen()
{
    // One search at a time: a further call returns at once and leaves the places to the search
    // under way.
    if (m_sucht)
        co_return;
    const QPointer<DirectoryBrowserScreen> self(this);
    m_sucht = true;
    zeigen();
    QList<SpeicherOrt> orte = co_await SpeicherOrte::alle();
    if (!self)
        co_return;
    m_orte = std::move(orte);
    // Cleared before zeigen(), which then enables the rescan chip again and hides the ring.
    m_sucht = false;
    chipsBauen();
    zeigen();
}

QCoro::Task<> DirectoryBrowserScreen::rechtErbitten()
{
    const QPointer<DirectoryBrowserScreen> self(this);
    co_await SpeicherRecht::erteilt();
    if (!self)
        co_return;
    co_await rechtPruefen();
    if (!self)
        co_return;
    co_await suchen();
    if (!self || !offen())
        co_return;
    co_await m_ansicht->oeffnen(*offen());
}

void DirectoryBrowserScreen::nehmen()
{
    // Ignores a choice while no folder is open or while this page is not on top, which also covers
    // a second click once the page has left the stack.
    if (!offen() || Navigator::instance().top() != this)
        return;
    // The signal goes first: waehlen() reads the path as soon as the page has closed with a
    // result.
    emit gewaehlt(*offen());
    Navigator::instance().schliessen(this, true);
}

void DirectoryBrowserScreen::chipsBauen()
{
    const L t = L::of(this);
    QList<OrdnerAnsicht::Ort> orte;
    for (const SpeicherOrt &ort : std::as_const(m_orte)) {
        QString text;
        MaterialSymbol symbol = kSymbolFolder;
        switch (ort.art) {
        case SpeicherArt::intern:
            text = t.setbStorageInternal();
            symbol = kSymbolPhoneAndroid;
            break;
        case SpeicherArt::wechsel:
            // A label STICK gives the translated word followed by " (STICK)"; a place of the kind
            // `rechner` shows its bare label and keeps the folder symbol.
            text = t.setbStorageRemovable() + QStringLiteral(" (") + ort.label + QLatin1Char(')');
            symbol = kSymbolUsb;
            break;
        case SpeicherArt::rechner:
            text = ort.label;
            break;
        }
        orte.append({text, symbol, ort.path});
    }
    m_ansicht->setOrte(orte, QStringLiteral("place"));
}

void DirectoryBrowserScreen::zeigen()
{
    m_rechtKarte->setVisible(!m_recht);
    m_neuSuchen->setEnabled(!m_sucht);
    m_ring->setVisible(m_sucht);
    m_ansicht->zeigen();
}

void DirectoryBrowserScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void DirectoryBrowserScreen::retranslate()
{
    // Without texts nothing is written, and the page stays as it is until the next call.
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    setTitle(t.setRecordingsPickDir());
    m_dieser->setText(t.setbPickFolderThis());
    m_rechtText->setText(t.setbStorageAccessHint());
    m_rechtKnopf->setText(t.setbStorageAccessButton());
    m_neuSuchen->setText(t.setbStorageRescan());
    m_ansicht->setTexte(t.setbFolderNotReadable(), t.setbTakeThisFolder(), t.setbParentFolder(), t.setbNoSubfolders());
    // The chips carry translated words too, so they are built anew with the other texts.
    chipsBauen();
}

} // namespace tolvek
