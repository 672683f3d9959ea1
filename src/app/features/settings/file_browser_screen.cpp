#include "features/settings/file_browser_screen.h"

#include "core/config/app_theme.h"
#include "core/storage/ordner_inhalt.h"
#include "core/storage/speicher_orte.h"
#include "core/utils/detached_task.h"
#include "features/settings/ordner_modell.h"
#include "features/settings/ordner_zeile.h"
#include "features/settings/settings_symbole.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_scope.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

/// The folder above `ordner`; none at the top of the file system.
std::optional<QString> dateiElternVon(const QString &ordner)
{
    const QString eltern = QFileInfo(ordner).absolutePath();
    if (eltern == ordner)
        return std::nullopt;
    return eltern;
}

} // namespace

FileBrowserScreen::FileBrowserScreen(QStringList extensions, const QString &title, bool pickFolder, QWidget *parent)
    : SettingsPage(QStringLiteral("file-browser"), parent), m_endungen(std::move(extensions)), m_ordnerWahl(pickFolder),
      m_modell(new OrdnerModell(this))
{
    setFocusPolicy(Qt::ClickFocus);
    setTitle(title);

    // Stock widgets inside a scope leave the arrows to the page instead of moving the Tab focus.
    auto *bereich = new TvFocusScope(this);
    auto *spalte = new QWidget(bereich);
    spalte->setMaximumWidth(kColumnMax);
    auto *inhalt = new QVBoxLayout(spalte);
    inhalt->setContentsMargins(16, 12, 16, 12);
    inhalt->setSpacing(8);
    auto *mitte = new QHBoxLayout(bereich);
    mitte->setContentsMargins(0, 0, 0, 0);
    mitte->addStretch(1);
    mitte->addWidget(spalte, 1000);
    mitte->addStretch(1);
    body()->addWidget(bereich, 1);

    m_pfad = textLabel(QStringLiteral("…"), QStringLiteral("file-browser-path"), TextStyle::heading, spalte);
    QFont fett = m_pfad->font();
    fett.setBold(true);
    m_pfad->setFont(fett);
    // A long path breaks anywhere rather than widening the page.
    m_pfad->setWordWrap(true);
    m_pfad->setTextInteractionFlags(Qt::NoTextInteraction);
    inhalt->addWidget(m_pfad);

    m_fehler = textLabel({}, QStringLiteral("file-browser-error"), TextStyle::body, spalte,
                         Qt::AlignLeft | Qt::AlignVCenter, AppAccent::errorColor());
    m_fehler->hide();
    inhalt->addWidget(m_fehler);

    m_chips = new QWidget(spalte);
    m_chipReihe = new QHBoxLayout(m_chips);
    m_chipReihe->setContentsMargins(0, 0, 0, 0);
    m_chipReihe->setSpacing(4);
    m_chipReihe->addStretch(1);
    m_chips->hide();
    inhalt->addWidget(m_chips);

    auto *linie = new QFrame(spalte);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Plain);
    inhalt->addWidget(linie);

    m_liste = new ZeilenListe(OrdnerZeile::kHoehe, spalte);
    m_liste->setObjectName(QStringLiteral("file-browser-list"));
    m_liste->setItemDelegate(new OrdnerZeile(m_liste));
    m_liste->setModel(m_modell);
    const auto waehle = [this](const QModelIndex &index) {
        switch (m_modell->art(index)) {
        case OrdnerModell::Art::nehmen:
            if (m_offen)
                nehmen(*m_offen);
            break;
        case OrdnerModell::Art::eltern:
        case OrdnerModell::Art::ordner:
            startDetached(oeffnen(m_modell->pfad(index)));
            break;
        case OrdnerModell::Art::datei:
            if (!m_ordnerWahl)
                nehmen(m_modell->pfad(index));
            break;
        case OrdnerModell::Art::leer:
            break;
        }
    };
    connect(m_liste, &ZeilenListe::gedrueckt, this, waehle);
    if (!m_liste->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_liste))
        connect(m_liste, &QListView::clicked, this, waehle);
    m_gruppe = new FocusWrap(m_liste, spalte);
    // Above the first row lie the storage places and the bar; below the last row the list starts again.
    m_gruppe->setLeaveUpwards(true);
    inhalt->addWidget(m_gruppe, 1);

    retranslate();
    focusWithFirstFrame(m_liste);
    startDetached(boot());
}

QCoro::Task<std::optional<QString>> FileBrowserScreen::waehlen(QStringList extensions, QString title, bool pickFolder)
{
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
    const QString start = m_wurzeln.isEmpty() ? QDir::currentPath() : m_wurzeln.front();
    co_await oeffnen(start);
}

QCoro::Task<> FileBrowserScreen::oeffnen(QString ordner)
{
    const QPointer<FileBrowserScreen> self(this);
    const quint64 nummer = ++m_listung;
    ordner = QDir::cleanPath(QFileInfo(ordner).absoluteFilePath());
    const QStringList endungen = m_endungen;
    QFuture<std::optional<OrdnerInhalt>> listung =
        QtConcurrent::run([ordner, endungen] { return ordnerInhalt(ordner, endungen); });
    const std::optional<OrdnerInhalt> inhalt = co_await listung;
    if (!self || nummer != m_listung)
        co_return;
    const std::optional<QString> vorher = m_offen;
    m_offen = ordner;
    m_unterordner = inhalt ? inhalt->ordner : QStringList();
    m_dateien = inhalt ? inhalt->dateien : QStringList();
    m_nichtLesbar = !inhalt;
    const bool hatteFokus = m_liste->hasFocus();
    zeigen();
    // Back up one level, the row of the folder just left keeps the place; anywhere else the list starts on top.
    const int zurueck = vorher ? m_modell->zeileVon(*vorher) : -1;
    m_liste->setCurrentIndex(m_modell->index(std::max(zurueck, 0)));
    m_liste->scrollTo(m_liste->currentIndex());
    if (hatteFokus && !m_liste->hasFocus())
        m_liste->setFocus(Qt::OtherFocusReason);
}

void FileBrowserScreen::nehmen(const QString &pfad)
{
    if (Navigator::instance().top() != this)
        return;
    emit gewaehlt(pfad);
    Navigator::instance().schliessen(this, true);
}

void FileBrowserScreen::chipsBauen()
{
    const std::optional<L> texte = L::tryOf(this);
    for (const QPointer<QWidget> &chip : std::as_const(m_wurzelChips))
        delete chip.data();
    m_wurzelChips.clear();
    // One root needs no choice.
    m_chips->setVisible(m_wurzeln.size() > 1);
    if (m_wurzeln.size() <= 1 || !texte)
        return;
    int stelle = 0;
    for (const QString &wurzel : std::as_const(m_wurzeln)) {
        const bool intern = wurzel.contains(QLatin1String("emulated"));
        const QString text = intern ? texte->setbStorageInternal() : QFileInfo(wurzel).fileName();
        auto *chip = new AuswahlChip(text, QStringLiteral("file-browser-root-%1").arg(stelle), m_chips,
                                     intern ? kSymbolPhoneAndroid : kSymbolUsb);
        connect(chip, &QAbstractButton::clicked, this, [this, wurzel] { startDetached(oeffnen(wurzel)); });
        auto *ring = new FocusRing(chip, m_chips);
        m_chipReihe->insertWidget(stelle++, ring);
        m_wurzelChips << ring;
    }
}

void FileBrowserScreen::zeigen()
{
    m_pfad->setText(m_offen.value_or(QStringLiteral("…")));
    m_fehler->setVisible(m_nichtLesbar);
    const bool leer = m_offen && m_unterordner.isEmpty() && m_dateien.isEmpty() && !m_nichtLesbar;
    m_modell->setInhalt(m_ordnerWahl && m_offen.has_value(), m_offen ? dateiElternVon(*m_offen) : std::nullopt,
                        m_unterordner, leer, m_dateien, !m_ordnerWahl);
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
    m_fehler->setText(t.setbFolderNotReadable());
    m_modell->setTexte(t.setbTakeThisFolder(), t.setbParentFolder(),
                       m_ordnerWahl ? t.setbFolderEmpty() : t.setbNoMatchingFiles());
    chipsBauen();
}

} // namespace tolvek
