/*
 * Connects a playback state to a page with a title bar, a video area and an error text. The first
 * show starts the state; its bereit signal makes flaecheBauen() create the video area, and each
 * geaendert signal makes auffrischen() copy the current values into that area and the error label.
 * Changes may arrive before the video area exists, so m_flaeche has to be checked there.
 */
#include "features/library/file_player_screen.h"

#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/shared/after_frame.h"
#include "features/shared/load_error.h"
#include "features/shared/player_flaeche.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"
#include "root/navigator.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kFehlerRand = 32;

} // namespace

FilePlayerScreen::FilePlayerScreen(const QString &file, const QString &url, const QString &title,
                                   const QMap<QString, QString> &headers, QWidget *parent, FilePlayerUmgebung umgebung)
    : QWidget(parent), m_titel(dateiTitel(file, url, title)),
      m_state(new FilePlayerState(file, url, headers, std::move(umgebung), this))
{
    setObjectName(QStringLiteral("file-player"));
    // Holds the focus for the Back key until the video area takes it, and where no engine could be made.
    setFocusPolicy(Qt::StrongFocus);
    // A QWidget subclass paints its style sheet background only with this attribute. The selector
    // names the page, so the black is not inherited by its children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#file-player { background: black; }"));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    const SeitenLeiste leiste = seitenLeiste(this, QStringLiteral("file-player"), true);
    leiste.titel->setText(m_titel);
    spalte->addWidget(leiste.leiste);

    m_platz = new QWidget(this);
    m_platz->setObjectName(QStringLiteral("file-player-platz"));
    auto *platzLage = new QVBoxLayout(m_platz);
    platzLage->setContentsMargins(0, 0, 0, 0);
    spalte->addWidget(m_platz, 1);

    // Over the picture, below the control bar.
    m_fehler = new QLabel(m_platz);
    m_fehler->setObjectName(QStringLiteral("file-player-fehler"));
    // Error texts can carry characters that look like markup; they are shown literally.
    m_fehler->setTextFormat(Qt::PlainText);
    m_fehler->setAlignment(Qt::AlignCenter);
    m_fehler->setWordWrap(true);
    m_fehler->setFont(textFont(TextStyle::title, m_fehler->font()));
    m_fehler->setStyleSheet(QStringLiteral("color: %1;").arg(AppAccent::errorColor().name()));
    m_fehler->hide();
    // The label is in no layout, so it has to be placed anew whenever the area around it changes
    // size.
    m_platz->installEventFilter(this);

    connect(m_state, &FilePlayerState::bereit, this, &FilePlayerScreen::flaecheBauen);
    connect(m_state, &FilePlayerState::geaendert, this, &FilePlayerScreen::auffrischen);
    // Picks up what the state already reported before the signals were connected.
    auffrischen();
}

// Runs on bereit, which the state emits only after its set-up succeeded; the player is
// dereferenced on that ground.
void FilePlayerScreen::flaecheBauen()
{
    // The engine gives a video view only once it is made.
    FilePlayerState *state = m_state;
    PlayerLeisteQuelle quelle{[state] { return state->position(); }, [state] { return state->dauer(); },
                              [state](std::chrono::milliseconds d) { state->seek(d); },
                              [state] { return state->playing(); }};
    PlayerFlaecheHaken haken;
    haken.vollbildVerlassen = [this] { schliessen(); };
    // m_flaeche is assigned only further down, so the hook reads it through the page when it is
    // called.
    haken.fokusZurueck = [this] { m_flaeche->videoFokussieren(); };
    haken.spulKnoepfe = false;
    m_flaeche =
        new PlayerFlaeche(*m_state->player(), std::move(quelle), std::move(haken), m_state->scheduler(), m_platz);
    m_platz->layout()->addWidget(m_flaeche);
    // The values go in before the controls appear. The focus comes last and moves from the page to
    // the video.
    auffrischen();
    m_flaeche->leiste().showControls();
    m_flaeche->videoFokussieren();
}

FilePlayerScreen::~FilePlayerScreen() = default;

void FilePlayerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be shown again after being hidden; only the first time starts playback.
    if (m_gestartet)
        return;
    m_gestartet = true;
    setFocus(Qt::OtherFocusReason);
    startDetached(m_state->starten());
}

void FilePlayerScreen::keyPressEvent(QKeyEvent *event)
{
    // An unused key is marked as ignored so that Qt offers it to the parent.
    if (!seitenTaste(this, event))
        event->ignore();
}

bool FilePlayerScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_platz && event->type() == QEvent::Resize)
        fehlerAnordnen();
    return QWidget::eventFilter(watched, event);
}

void FilePlayerScreen::schliessen()
{
    // With another page on top, pop() would take that one away instead.
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

void FilePlayerScreen::auffrischen()
{
    if (m_flaeche) {
        PlayerFlaecheStand stand;
        stand.playing = m_state->playing();
        stand.buffering = m_state->buffering();
        stand.position = m_state->position();
        stand.dauer = m_state->dauer();
        stand.titel = m_titel;
        m_flaeche->zeigen(stand);
    }

    const std::optional<L> texte = L::tryOf(this);
    // The state clears its error when playback runs, and the same call then hides the label.
    const std::optional<QString> &fehler = m_state->fehler();
    m_fehler->setVisible(fehler.has_value());
    if (fehler && texte)
        m_fehler->setText(texte->livePlayerError(spielerFehlerText(*texte, *fehler)));
    // The wrapped text's height depends on its length, so a new text needs a new position.
    fehlerAnordnen();
}

void FilePlayerScreen::fehlerAnordnen()
{
    // In an area of 800 x 600 the text gets a width of 736; at a height of 60 it starts at y =
    // 269.
    const QRect flaeche = m_platz->rect().adjusted(kFehlerRand, kFehlerRand, -kFehlerRand, -kFehlerRand);
    const int hoehe = m_fehler->heightForWidth(flaeche.width());
    m_fehler->setGeometry(flaeche.x(), flaeche.center().y() - hoehe / 2, flaeche.width(), hoehe);
    // The video area is created after the label and would otherwise lie over it.
    m_fehler->raise();
}

} // namespace tolvek
