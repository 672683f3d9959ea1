/*
 * Builds the page that plays one station and keeps it in step with two sources: the playing state,
 * which it owns, and the stored station list. The constructor lays out toolbar and station block
 * and connects both sources to aufbauen(), which rewrites texts, icons and button states from the
 * current station, so the click handlers touch no widget themselves. Playback begins with the
 * first show, not with construction. The block's arrow keys and the two round buttons all end in
 * RadioPlayerState::wechseln(), whose change signal brings the new station back into the page.
 */
#include "features/radio/radio_player_screen.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/radio/my_radio_stations.h"
#include "core/utils/detached_task.h"
#include "features/shared/seiten_leiste.h"
#include "features/radio/radio_player_state.h"
#include "features/radio/radio_symbole.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "player/media_kit_player_controller.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kIcon = 160;
// Twice kIcon, 2 × 160 = 320, so the two belong together when the icon's size changes.
constexpr int kIconDecode = 320;
// The block's side margins of 32 leave 600 − 64 = 536 for the wrapped name and status texts.
constexpr int kBlockBreite = 600;

std::unique_ptr<PlayerController> eigenerSpieler()
{
    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    optionen.titelBeobachten = true;
    return std::make_unique<MediaKitPlayerController>(std::move(optionen));
}

// Read anew on each call, so a later call follows a changed accent. The result carries alpha,
// which a style sheet keeps only when the colour is written with it.
QColor gedaempft()
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.65f);
    return farbe;
}

/// The station's icon, 160 × 160 with rounded corners; the large radio symbol without one or while it fails.
class StationsIcon final : public QWidget
{
public:
    // The fetcher is a child and goes with the icon. Its signal repaints, so an image that arrives
    // after the first paint replaces the symbol. qOverload<> picks the update() without arguments,
    // as QWidget has several.
    explicit StationsIcon(QWidget *parent) : QWidget(parent), m_abruf(new PlakatAbruf(this))
    {
        setFixedSize(kIcon, kIcon);
        QObject::connect(m_abruf, &PlakatAbruf::geaendert, this, qOverload<>(&QWidget::update));
    }
    void setAdresse(const QString &adresse)
    {
        m_adresse = adresse;
        update();
    }

protected:
    // The rounded clip applies to the image only. Every state other than `gezeigt` falls through
    // to the symbol, which is drawn unclipped and inset by 24 on each side: 160 − 48 = 112.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rund;
        rund.addRoundedRect(QRectF(rect()), 16, 16);
        painter.setClipPath(rund);
        if (!m_adresse.isEmpty() &&
            m_abruf->malen(painter, QRectF(rect()), m_adresse, kIconDecode) == PlakatBild::Stand::gezeigt)
            return;
        painter.setClipping(false);
        paintMaterialSymbol(painter, QRectF(rect()).adjusted(24, 24, -24, -24), MaterialSymbol::radio, gedaempft());
    }

private:
    PlakatAbruf *m_abruf;
    QString m_adresse;
};

/// The station block: a focus stop whose arrow left and right change the station.
class StationsBlock final : public QWidget
{
public:
    // `state` is borrowed, not owned. StrongFocus makes the block reachable by tab and by click,
    // which a plain QWidget is not.
    StationsBlock(RadioPlayerState *state, QWidget *parent) : QWidget(parent), m_state(state)
    {
        setObjectName(QStringLiteral("radio-inhalt"));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            // Mirrors the keys in right-to-left layouts. Right gives true != false, so +1, in a
            // left-to-right layout and true != true, so −1, in a mirrored one; Left gives the
            // opposite each time.
            const bool vor = (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
            m_state->wechseln(vor ? 1 : -1);
            // Accepted even at either end of the list, where wechseln() does nothing, so the key
            // does not travel on to the page and get a second meaning there.
            event->accept();
            return;
        }
        // An ignored key goes up the parents to the page's keyPressEvent(), which offers it to
        // seitenTaste().
        event->ignore();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()).adjusted(3, 3, -3, -3), 16);
    }
    // The ring exists only in paintEvent(), so gaining and losing the focus must each ask for a
    // repaint.
    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }

private:
    RadioPlayerState *m_state;
};

// Without a group, as a station added from the player stands in no category.
QCoro::Task<> inDieListe(QString profil, RadioStation station)
{
    // Both parameters are taken by value because the coroutine runs detached and can outlast the
    // click that started it. The bool is dropped: the page follows the list through its revision
    // signal.
    QCoro::Task<bool> adding = MyRadioStations::instance().hinzufuegen(std::move(profil), std::move(station));
    (void)co_await std::move(adding);
}

QPushButton *rundKnopf(QWidget *parent, const QString &name, MaterialSymbol symbol)
{
    auto *knopf = new QPushButton(parent);
    knopf->setObjectName(name);
    knopf->setIcon(materialIcon(symbol, AppAccent::textColor()));
    knopf->setIconSize({36, 36});
    knopf->setFlat(true);
    knopf->setProperty(kFocusRingProperty, true);
    return knopf;
}

} // namespace

// `start` may lie outside the list, as the state clamps it; an empty `fabrik` means
// eigenerSpieler(). The state is made before any widget because the station block and the button
// handlers take its pointer.
RadioPlayerScreen::RadioPlayerScreen(QList<RadioStation> stations, int start, QWidget *parent,
                                     RadioSpielerFabrik fabrik)
    : QWidget(parent),
      m_state(new RadioPlayerState(std::move(stations), start, fabrik ? fabrik() : eigenerSpieler(), this))
{
    setObjectName(QStringLiteral("radio-player-screen"));
    setAutoFillBackground(true);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    const SeitenLeiste leiste = seitenLeiste(this, QStringLiteral("radio-player"), true);
    m_titel = leiste.titel;
    m_listeKnopf = leistenKnopf(leiste, QStringLiteral("radio-player-liste"), kSymbolAdd);
    connect(m_listeKnopf, &QPushButton::clicked, this, &RadioPlayerScreen::listeUmschalten);
    spalte->addWidget(leiste.leiste);

    // The station block stands in the middle of the page.
    auto *seite = new QWidget(this);
    auto *mitte = new QVBoxLayout(seite);
    mitte->setContentsMargins(24, 16, 24, 16);
    m_inhalt = new StationsBlock(m_state, seite);
    m_inhalt->setFixedWidth(kBlockBreite);
    auto *block = new QVBoxLayout(m_inhalt);
    block->setContentsMargins(32, 24, 32, 24);
    block->setSpacing(10);
    auto *icon = new StationsIcon(m_inhalt);
    m_icon = icon;
    block->addWidget(icon, 0, Qt::AlignHCenter);
    m_name = new TextLabel(m_inhalt);
    m_name->setObjectName(QStringLiteral("radio-player-name"));
    // Names come from the station data. Plain text shows any tags in them as written instead of
    // laying them out as rich text.
    m_name->setTextFormat(Qt::PlainText);
    QFont gross = textFont(TextStyle::title, m_name->font());
    gross.setPixelSize(28);
    gross.setBold(true);
    m_name->setFont(gross);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    block->addWidget(m_name);
    m_untertitel = textLabel({}, QStringLiteral("radio-player-untertitel"), TextStyle::body, m_inhalt, Qt::AlignCenter,
                             gedaempft());
    block->addWidget(m_untertitel);
    m_status = new TextLabel(m_inhalt);
    m_status->setObjectName(QStringLiteral("radio-player-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    block->addWidget(m_status);
    m_ring = new LadeRing(m_inhalt);
    m_ring->setObjectName(QStringLiteral("radio-player-ring"));
    block->addWidget(m_ring, 0, Qt::AlignHCenter);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(24);
    knoepfe->addStretch(1);
    m_voriger = rundKnopf(m_inhalt, QStringLiteral("radio-player-voriger"), kSymbolSkipPrevious);
    m_naechster = rundKnopf(m_inhalt, QStringLiteral("radio-player-naechster"), kSymbolSkipNext);
    // m_state is also the context object, so the connection ends with it and the captured pointer
    // is not used after its deletion.
    connect(m_voriger, &QPushButton::clicked, m_state, [state = m_state] { state->wechseln(-1); });
    connect(m_naechster, &QPushButton::clicked, m_state, [state = m_state] { state->wechseln(1); });
    knoepfe->addWidget(new FocusRing(m_voriger, m_inhalt));
    knoepfe->addWidget(new FocusRing(m_naechster, m_inhalt));
    knoepfe->addStretch(1);
    block->addLayout(knoepfe);
    mitte->addStretch(1);
    mitte->addWidget(m_inhalt, 0, Qt::AlignHCenter);
    mitte->addStretch(1);
    spalte->addWidget(seite, 1);

    // One slot serves both signals, and the direct call fills the page for the first time, before
    // either has fired.
    connect(m_state, &RadioPlayerState::geaendert, this, &RadioPlayerScreen::aufbauen);
    connect(&MyRadioStations::instance().revision, &ObservableSignal::changed, this, &RadioPlayerScreen::aufbauen);
    aufbauen();
}

// m_state is a child object and is deleted with the page; its destructor is what releases the
// player.
RadioPlayerScreen::~RadioPlayerScreen() = default;

// Qt sends a show event each time the page appears again, so m_gestartet keeps the start and the
// first focus to a single run. The focus waits for afterFrame(), by which time the block may be
// gone, hence the QPointer.
void RadioPlayerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_gestartet)
        return;
    m_gestartet = true;
    startDetached(m_state->starten());
    const QPointer<QWidget> inhalt(m_inhalt);
    afterFrame(this, [inhalt] {
        if (inhalt)
            inhalt->setFocus(Qt::OtherFocusReason);
    });
}

void RadioPlayerScreen::keyPressEvent(QKeyEvent *event)
{
    if (!seitenTaste(this, event))
        event->ignore();
}

// Decides by the store's present content, not by the icon shown. The icon is left alone here: the
// change reaches it through the revision signal and aufbauen().
void RadioPlayerScreen::listeUmschalten()
{
    const RadioStation station = m_state->station();
    const QString profil = ProfileManager::instance().activeId();
    if (MyRadioStations::instance().enthaelt(profil, station.stationuuid))
        startDetached(MyRadioStations::instance().entfernen(profil, station.stationuuid));
    else
        startDetached(inDieListe(profil, station));
}

// Can run any number of times, as it only reads the state and sets widgets. The check for an empty
// list must stay ahead of station(), which indexes the list without a check of its own.
void RadioPlayerScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte || m_state->stations().isEmpty())
        return;
    const L &l = *texte;
    const RadioStation &station = m_state->station();
    m_titel->setText(station.name);
    const bool drin = MyRadioStations::instance().enthaelt(ProfileManager::instance().activeId(), station.stationuuid);
    m_listeKnopf->setIcon(materialIcon(drin ? kSymbolCheckCircle : kSymbolAdd, AppAccent::textColor()));
    m_listeKnopf->setToolTip(drin ? l.radioInYourList() : l.radioAddToMyStations());
    // The cast holds because the constructor assigns nothing but a StationsIcon to m_icon. A
    // station without a favicon gives an empty address, which selects the radio symbol.
    static_cast<StationsIcon *>(m_icon)->setAdresse(station.favicon.value_or(QString()));
    m_name->setText(station.name);
    m_untertitel->setText(station.untertitel());
    m_untertitel->setVisible(!station.untertitel().isEmpty());

    // One status line: the error, else the title, else the spinner while buffering, else that no titles come.
    const std::optional<QString> titel = m_state->titel();
    // A title of blanks only counts as none: "  " becomes empty and leads on to the spinner or the
    // notice.
    const QString getrimmt = titel ? titel->trimmed() : QString();
    // Starts from "text shown, ring hidden", so only the buffering branch has to swap them and
    // nothing remains from the last run.
    m_ring->setVisible(false);
    m_status->setVisible(true);
    if (m_state->fehler()) {
        m_status->setFont(textFont(TextStyle::body, font()));
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(AppAccent::errorColor().name()));
        m_status->setText(l.radioStationUnreachable());
    } else if (!getrimmt.isEmpty()) {
        m_status->setFont(textFont(TextStyle::title, font()));
        // Removes the colour that an earlier error or notice left on the same label.
        m_status->setStyleSheet({});
        m_status->setText(getrimmt);
    } else if (m_state->puffert()) {
        m_status->setVisible(false);
        m_ring->setVisible(true);
    } else {
        m_status->setFont(textFont(TextStyle::body, font()));
        // HexArgb keeps the 65 % alpha as the leading pair, a6; the plain name() would drop it and
        // give the full text colour.
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(gedaempft().name(QColor::HexArgb)));
        m_status->setText(l.radioNoTitleInfo());
    }
    // With three stations, position 0 disables the previous button and position 2 the next one,
    // matching the range check in wechseln().
    m_voriger->setEnabled(m_state->hatVorigen());
    m_voriger->setToolTip(l.radioPrevStation());
    m_naechster->setEnabled(m_state->hatNaechsten());
    m_naechster->setToolTip(l.radioNextStation());
}

} // namespace tolvek
