/*
 * Walks the local storage until a file or, with `pickFolder`, a folder is taken, and returns its
 * path through waehlen(). boot() waits for the permission check, collects the storage roots,
 * builds their chips and opens the first root. OrdnerAnsicht does the listing and reports a choice
 * by signal; nehmen() passes it on as gewaehlt and closes the page, which lets the waiting
 * coroutine go on.
 */
#include "features/settings/file_browser_screen.h"

#include "core/storage/speicher_orte.h"
#include "core/utils/detached_task.h"
#include "features/settings/ordner_ansicht.h"
#include "features/settings/settings_symbole.h"
#include "features/settings/zeilen_liste.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvek {

FileBrowserScreen::FileBrowserScreen(QStringList extensions, const QString &title, bool pickFolder, QWidget *parent)
    : SettingsPage(QStringLiteral("file-browser"), parent), m_ordnerWahl(pickFolder)
{
    setFocusPolicy(Qt::ClickFocus);
    setTitle(title);

    OrdnerAnsicht::Optionen optionen;
    optionen.name = QStringLiteral("file-browser");
    optionen.endungen = std::move(extensions);
    // The two modes exclude each other: picking a folder offers the row that takes it and locks
    // the files, picking a file does the reverse.
    optionen.nehmenZeile = pickFolder;
    optionen.dateienWaehlbar = !pickFolder;
    optionen.teile = [](OrdnerAnsicht &ansicht) {
        // Hidden until chipsBauen() knows of more than one root.
        ansicht.chips()->hide();
        auto *linie = new QFrame(&ansicht);
        linie->setFrameShape(QFrame::HLine);
        linie->setFrameShadow(QFrame::Plain);
        ansicht.einfuegen(linie, OrdnerAnsicht::Stelle::nachOrten);
    };
    m_ansicht = new OrdnerAnsicht(std::move(optionen), this);
    body()->addWidget(m_ansicht, 1);
    connect(m_ansicht, &OrdnerAnsicht::ordnerGenommen, this, [this] {
        if (offen())
            nehmen(*offen());
    });
    connect(m_ansicht, &OrdnerAnsicht::dateiGewaehlt, this, &FileBrowserScreen::nehmen);

    retranslate();
    focusWithFirstFrame(m_ansicht->liste());
    startDetached(boot());
}

std::optional<QString> FileBrowserScreen::offen() const
{
    return m_ansicht->offen();
}

QCoro::Task<std::optional<QString>> FileBrowserScreen::waehlen(QStringList extensions, QString title, bool pickFolder)
{
    // Held by the coroutine as well as by the connection, since the page may be gone when the path
    // is read.
    auto gewaehlt = std::make_shared<std::optional<QString>>();
    Navigator::Route route = [gewaehlt, extensions, title, pickFolder](QWidget *parent) {
        auto *seite = new FileBrowserScreen(extensions, title, pickFolder, parent);
        connect(seite, &FileBrowserScreen::gewaehlt, seite, [gewaehlt](const QString &pfad) { *gewaehlt = pfad; });
        return seite;
    };
    QCoro::Task<bool> seite = Navigator::instance().pushUndWarten(std::move(route));
    const bool mitErgebnis = co_await std::move(seite);
    co_return mitErgebnis ? *gewaehlt : std::nullopt;
}

QCoro::Task<> FileBrowserScreen::boot()
{
    // Tells after each wait whether the page still exists; without it the members below could be
    // touched after its destruction.
    const QPointer<FileBrowserScreen> self(this);
    // The answer changes nothing here: a folder that stays closed says so when it is listed.
    co_await SpeicherRecht::erteilt();
    if (!self)
        co_return;
    const QList<SpeicherOrt> orte = co_await SpeicherOrte::alle();
    if (!self)
        co_return;
    m_wurzeln.clear();
    for (const SpeicherOrt &ort : orte)
        m_wurzeln << ort.path;
    chipsBauen();
    // With no root at all the walk starts in the working folder.
    const QString start = m_wurzeln.isEmpty() ? QDir::currentPath() : m_wurzeln.front();
    co_await m_ansicht->oeffnen(start);
}

void FileBrowserScreen::nehmen(const QString &pfad)
{
    // A page that is covered or has already left the stack gives no answer, so a second choice is
    // dropped.
    if (Navigator::instance().top() != this)
        return;
    emit gewaehlt(pfad);
    Navigator::instance().schliessen(this, true);
}

void FileBrowserScreen::chipsBauen()
{
    const std::optional<L> texte = L::tryOf(this);
    // One root needs no choice.
    m_ansicht->chips()->setVisible(m_wurzeln.size() > 1);
    QList<OrdnerAnsicht::Ort> orte;
    if (m_wurzeln.size() > 1 && texte) {
        for (const QString &wurzel : std::as_const(m_wurzeln)) {
            // On Android, /storage/emulated/0 counts as internal, while /storage/1A2B-3C4D is
            // shown as 1A2B-3C4D with the USB symbol.
            const bool intern = wurzel.contains(QLatin1String("emulated"));
            orte.append({intern ? texte->setbStorageInternal() : QFileInfo(wurzel).fileName(),
                         intern ? kSymbolPhoneAndroid : kSymbolUsb, wurzel});
        }
    }
    m_ansicht->setOrte(orte, QStringLiteral("root"));
}

void FileBrowserScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void FileBrowserScreen::retranslate()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    // When a file is picked, an empty list may only mean that none has a wanted extension, so its
    // text differs from the one for folders.
    m_ansicht->setTexte(t.setbFolderNotReadable(), t.setbTakeThisFolder(), t.setbParentFolder(),
                        m_ordnerWahl ? t.setbFolderEmpty() : t.setbNoMatchingFiles());
    chipsBauen();
}

} // namespace tolvek
