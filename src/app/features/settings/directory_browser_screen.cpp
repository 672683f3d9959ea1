#include "features/settings/directory_browser_screen.h"

#include "core/config/app_theme.h"
#include "core/storage/ordner_inhalt.h"
#include "core/utils/detached_task.h"
#include "features/settings/ordner_modell.h"
#include "features/settings/ordner_zeile.h"
#include "features/settings/settings_symbole.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/lade_ring.h"
#include "features/shared/symbol_icon.h"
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
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

QString sauber(const QString &pfad)
{
    return QDir::cleanPath(QFileInfo(pfad).absoluteFilePath());
}

/// The folder above `ordner`; none at the top of the file system.
std::optional<QString> elternVon(const QString &ordner)
{
    const QString eltern = QFileInfo(ordner).absolutePath();
    if (eltern == ordner)
        return std::nullopt;
    return eltern;
}

} // namespace

DirectoryBrowserScreen::DirectoryBrowserScreen(std::optional<QString> start, QWidget *parent)
    : SettingsPage(QStringLiteral("folder-browser"), parent), m_modell(new OrdnerModell(this))
{
    setFocusPolicy(Qt::ClickFocus);

    m_dieser = new QPushButton(this);
    m_dieser->setObjectName(QStringLiteral("folder-browser-this"));
    m_dieser->setFlat(true);
    setSymbol(m_dieser, MaterialSymbol::check);
    m_dieser->hide();
    connect(m_dieser, &QPushButton::clicked, this, [this] { nehmen(); });
    barActions()->addWidget(new FocusRing(m_dieser, this));

    // Stock buttons inside a scope leave the arrows to the page instead of moving the Tab focus.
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

    m_pfad = textLabel(QStringLiteral("…"), QStringLiteral("folder-browser-path"), TextStyle::heading, spalte);
    QFont fett = m_pfad->font();
    fett.setBold(true);
    m_pfad->setFont(fett);
    // A long path breaks anywhere rather than widening the page.
    m_pfad->setWordWrap(true);
    m_pfad->setTextInteractionFlags(Qt::NoTextInteraction);
    inhalt->addWidget(m_pfad);

    m_fehler = textLabel({}, QStringLiteral("folder-browser-error"), TextStyle::body, spalte,
                         Qt::AlignLeft | Qt::AlignVCenter, AppAccent::errorColor());
    m_fehler->hide();
    inhalt->addWidget(m_fehler);

    auto *karte = new QFrame(spalte);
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
    inhalt->addWidget(karte);

    m_chips = new QWidget(spalte);
    m_chipReihe = new QHBoxLayout(m_chips);
    m_chipReihe->setContentsMargins(0, 0, 0, 0);
    m_chipReihe->setSpacing(4);
    auto *neu = new AuswahlChip({}, QStringLiteral("folder-browser-rescan"), m_chips, MaterialSymbol::refresh);
    connect(neu, &QAbstractButton::clicked, this, [this] { startDetached(suchen()); });
    m_neuSuchen = neu;
    m_chipReihe->addWidget(new FocusRing(neu, m_chips));
    m_ring = new LadeRing(m_chips, 2);
    m_ring->setFixedSize(20, 20);
    m_ring->hide();
    m_chipReihe->addWidget(m_ring);
    m_chipReihe->addStretch(1);
    inhalt->addWidget(m_chips);

    m_liste = new ZeilenListe(OrdnerZeile::kHoehe, spalte);
    m_liste->setObjectName(QStringLiteral("folder-browser-list"));
    m_liste->setItemDelegate(new OrdnerZeile(m_liste));
    m_liste->setModel(m_modell);
    const auto waehle = [this](const QModelIndex &index) {
        switch (m_modell->art(index)) {
        case OrdnerModell::Art::nehmen:
            nehmen();
            break;
        case OrdnerModell::Art::eltern:
        case OrdnerModell::Art::ordner:
            startDetached(oeffnen(m_modell->pfad(index)));
            break;
        case OrdnerModell::Art::datei: // this picker lists no files
        case OrdnerModell::Art::leer:
            break;
        }
    };
    connect(m_liste, &ZeilenListe::gedrueckt, this, waehle);
    if (!m_liste->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_liste))
        connect(m_liste, &QListView::clicked, this, waehle);
    m_gruppe = new FocusWrap(m_liste, spalte);
    // Above the first row lie the places and the bar's action; below the last row the list starts again.
    m_gruppe->setLeaveUpwards(true);
    inhalt->addWidget(m_gruppe, 1);

    retranslate();
    focusWithFirstFrame(m_liste);
    startDetached(init(std::move(start)));
}

QCoro::Task<std::optional<QString>> DirectoryBrowserScreen::waehlen(std::optional<QString> start)
{
    auto gewaehlt = std::make_shared<std::optional<QString>>();
    Navigator::Route route = [gewaehlt, start](QWidget *parent) {
        auto *seite = new DirectoryBrowserScreen(start, parent);
        connect(seite, &DirectoryBrowserScreen::gewaehlt, seite, [gewaehlt](const QString &pfad) { *gewaehlt = pfad; });
        return seite;
    };
    QCoro::Task<bool> seite = Navigator::instance().pushUndWarten(std::move(route));
    const bool mitErgebnis = co_await std::move(seite);
    co_return mitErgebnis ? *gewaehlt : std::nullopt;
}

QCoro::Task<> DirectoryBrowserScreen::init(std::optional<QString> start)
{
    const QPointer<DirectoryBrowserScreen> self(this);
    co_await rechtPruefen();
    if (!self)
        co_return;
    co_await suchen();
    if (!self)
        co_return;
    QString ordner;
    if (start && !start->isEmpty() && QFileInfo(*start).isDir())
        ordner = *start;
    else if (!m_orte.isEmpty())
        ordner = m_orte.front().path;
    else
        ordner = QDir::currentPath();
    co_await oeffnen(ordner);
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
    if (m_sucht)
        co_return;
    const QPointer<DirectoryBrowserScreen> self(this);
    m_sucht = true;
    zeigen();
    QList<SpeicherOrt> orte = co_await SpeicherOrte::alle();
    if (!self)
        co_return;
    m_orte = std::move(orte);
    m_sucht = false;
    chipsBauen();
    zeigen();
}

QCoro::Task<> DirectoryBrowserScreen::oeffnen(QString ordner)
{
    const QPointer<DirectoryBrowserScreen> self(this);
    const quint64 nummer = ++m_listung;
    ordner = sauber(ordner);
    QFuture<std::optional<OrdnerInhalt>> listung = QtConcurrent::run([ordner] { return ordnerInhalt(ordner, {}); });
    const std::optional<OrdnerInhalt> inhalt = co_await listung;
    if (!self || nummer != m_listung)
        co_return;
    const std::optional<QString> vorher = m_offen;
    m_offen = ordner;
    m_unterordner = inhalt ? inhalt->ordner : QStringList();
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
    if (!self || !m_offen)
        co_return;
    co_await oeffnen(*m_offen);
}

void DirectoryBrowserScreen::nehmen()
{
    if (!m_offen || Navigator::instance().top() != this)
        return;
    emit gewaehlt(*m_offen);
    Navigator::instance().schliessen(this, true);
}

void DirectoryBrowserScreen::chipsBauen()
{
    const L t = L::of(this);
    for (const QPointer<QWidget> &chip : std::as_const(m_ortChips))
        delete chip.data();
    m_ortChips.clear();
    int stelle = 0;
    for (const SpeicherOrt &ort : std::as_const(m_orte)) {
        QString text;
        MaterialSymbol symbol = kSymbolFolder;
        switch (ort.art) {
        case SpeicherArt::intern:
            text = t.setbStorageInternal();
            symbol = kSymbolPhoneAndroid;
            break;
        case SpeicherArt::wechsel:
            text = t.setbStorageRemovable() + QStringLiteral(" (") + ort.label + QLatin1Char(')');
            symbol = kSymbolUsb;
            break;
        case SpeicherArt::rechner:
            text = ort.label;
            break;
        }
        auto *chip = new AuswahlChip(text, QStringLiteral("folder-browser-place-%1").arg(stelle), m_chips, symbol);
        connect(chip, &QAbstractButton::clicked, this, [this, pfad = ort.path] { startDetached(oeffnen(pfad)); });
        auto *ring = new FocusRing(chip, m_chips);
        m_chipReihe->insertWidget(stelle++, ring);
        m_ortChips << ring;
    }
}

void DirectoryBrowserScreen::zeigen()
{
    m_dieser->setVisible(m_offen.has_value());
    m_pfad->setText(m_offen.value_or(QStringLiteral("…")));
    m_fehler->setVisible(m_nichtLesbar);
    m_rechtKarte->setVisible(!m_recht);
    m_neuSuchen->setEnabled(!m_sucht);
    m_ring->setVisible(m_sucht);
    m_modell->setInhalt(m_offen.has_value(), m_offen ? elternVon(*m_offen) : std::nullopt, m_unterordner,
                        m_offen && m_unterordner.isEmpty() && !m_nichtLesbar);
}

void DirectoryBrowserScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void DirectoryBrowserScreen::retranslate()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    setTitle(t.setRecordingsPickDir());
    m_dieser->setText(t.setbPickFolderThis());
    m_fehler->setText(t.setbFolderNotReadable());
    m_rechtText->setText(t.setbStorageAccessHint());
    m_rechtKnopf->setText(t.setbStorageAccessButton());
    m_neuSuchen->setText(t.setbStorageRescan());
    m_modell->setTexte(t.setbTakeThisFolder(), t.setbParentFolder(), t.setbNoSubfolders());
    chipsBauen();
}

} // namespace tolvek
