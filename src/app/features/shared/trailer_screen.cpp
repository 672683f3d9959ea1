/*
 * Runs a trailer from the request to the closed page. The static entry point checks the id,
 * settles consent, pushes the page and waits until that page is destroyed. The page itself has two
 * states, the player in its frame or a hint with a button to the watch page, and it only ever
 * changes from the first to the second. Both buttons that leave for the watch page share one
 * coroutine, which reports a failure only while the page still exists.
 */
#include "features/shared/trailer_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/build_values.h"
#include "core/playback/eine_wiedergabe.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/trailer_view.h"
#include "features/shared/vollbild_zurueck.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QCoro/QCoroFuture>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

namespace tolvek {

namespace {

constexpr int kTextBreite = 560;
constexpr int kSymbolGroesse = 96;
constexpr int kHinweisPixel = 18;

/// The one-time question before the first trailer. Only the main button answers yes; Cancel, Back, Escape and a
/// click beside the panel leave it unanswered. It belongs to the window, not to the asking screen, so that an answer
/// given after that screen went away still counts.
AntwortDialog *trailerFrage(QWidget *kontext)
{
    auto *frage = new AntwortDialog(kontext, QStringLiteral("trailer-frage"));
    const L l = L::of(frage);
    frage->tafel()->setObjectName(QStringLiteral("trailer-tafel"));
    frage->setTitel(l.trailerOkTitel());
    frage->titel()->setObjectName(QStringLiteral("trailer-frage-titel"));
    frage->inhalt()->addWidget(
        textLabel(l.trailerOkText(), QStringLiteral("trailer-frage-text"), TextStyle::body, frage->tafel()));
    frage->addTextButton(l.actionCancel(), QStringLiteral("trailer-frage-abbrechen"));
    frage->addMainButton(l.trailerOkJa(), QStringLiteral("trailer-frage-ja"), QStringLiteral("ja"));
    return frage;
}

/// Lays its one child into the largest 16:9 rectangle in its middle.
class SechzehnNeuntel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The division is in whole pixels: in 1000 × 500 the height limits the size to 888 × 500,
        // placed at x = 56, y = 0. In 1600 × 1000 the width limits it to 1600 × 900, at x = 0, y =
        // 50.
        const QSize groesse = QSize(16, 9).scaled(size(), Qt::KeepAspectRatio);
        const QRect feld(QPoint((width() - groesse.width()) / 2, (height() - groesse.height()) / 2), groesse);
        // Direct children only, so that widgets inside the player view keep their own geometry. A
        // child added later is placed at the next resize.
        for (QWidget *kind : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            kind->setGeometry(feld);
    }
};

/// The large video symbol of the watch-page offer: a white screen outline with a play triangle.
class VideoSymbol final : public QWidget
{
public:
    explicit VideoSymbol(QWidget *parent) : QWidget(parent) { setFixedSize(kSymbolGroesse, kSymbolGroesse); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        // All measures are fractions of the side: at 96 pixels the outline is 6 wide with corners
        // of radius 8, and the triangle runs from x = 40.3 to 61.4.
        const qreal s = kSymbolGroesse;
        maler.setPen(QPen(Qt::white, s / 16));
        maler.drawRoundedRect(QRectF(s * 0.06, s * 0.2, s * 0.88, s * 0.6), s / 12, s / 12);
        // Without a pen the triangle keeps its exact size; the outline's pen would thicken it by
        // half its width on each side.
        maler.setPen(Qt::NoPen);
        maler.setBrush(Qt::white);
        maler.drawPolygon(QPolygonF{{s * 0.42, s * 0.36}, {s * 0.42, s * 0.64}, {s * 0.64, s * 0.5}});
    }
};

QLabel *weisserText(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setObjectName(name);
    // Fixed, because a label otherwise guesses from the text whether it is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

/// Resolves when `seite` is gone.
QFuture<void> ende(QWidget *seite)
{
    // QPromise cannot be copied, so the lambda holds it through a shared pointer. The connection
    // lasts as long as the widget, which keeps the promise alive until it is finished.
    auto versprechen = std::make_shared<QPromise<void>>();
    versprechen->start();
    QObject::connect(seite, &QObject::destroyed, [versprechen] { versprechen->finish(); });
    return versprechen->future();
}

} // namespace

// The frame and the hint are both built up front with the same stretch in the column, so switching
// between them is only a matter of visibility. They start without a parent and get the page as
// theirs when the column takes them in.
TrailerScreen::TrailerScreen(QString videoId, QString title, QWidget *parent)
    : QWidget(parent), m_videoId(std::move(videoId)), m_rahmen(new SechzehnNeuntel), m_hinweis(new QWidget)
{
    setObjectName(QStringLiteral("trailer-seite"));
    // The black Window colour set below is painted only because the widget fills its own
    // background.
    setAutoFillBackground(true);
    QPalette schwarz = palette();
    schwarz.setColor(QPalette::Window, Qt::black);
    setPalette(schwarz);
    const L l = L::of(this);

    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    auto *leiste = new VollbildZurueck(
        QStringLiteral("trailer-zurueck"), [this] { zurueck(); }, [this] { fokusInsBild(); }, title, this);
    leiste->setObjectName(QStringLiteral("trailer-leiste"));
    auto *extern_ = new QToolButton(leiste);
    extern_->setObjectName(QStringLiteral("trailer-extern"));
    extern_->setFocusPolicy(Qt::StrongFocus);
    extern_->setAutoRaise(true);
    extern_->setToolTip(l.shOpenInYoutube());
    setSymbol(extern_, MaterialSymbol::openInNew, Qt::white);
    connect(extern_, &QToolButton::clicked, this, [this] { startDetached(external()); });
    leiste->layout()->addWidget(extern_);
    spalte->addWidget(leiste);

    m_rahmen->setObjectName(QStringLiteral("trailer-rahmen"));
    spalte->addWidget(m_rahmen, 1);

    m_hinweis->setObjectName(QStringLiteral("trailer-nicht-einbettbar"));
    auto *hinweis = new QVBoxLayout(m_hinweis);
    hinweis->setAlignment(Qt::AlignCenter);
    hinweis->setSpacing(24);
    auto *symbol = new VideoSymbol(m_hinweis);
    symbol->setObjectName(QStringLiteral("trailer-symbol"));
    hinweis->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *text = weisserText(l.shTrailerNotEmbeddable(), QStringLiteral("trailer-hinweis-text"), m_hinweis);
    text->setFixedWidth(kTextBreite);
    QFont schrift = text->font();
    schrift.setPixelSize(kHinweisPixel);
    text->setFont(schrift);
    hinweis->addWidget(text, 0, Qt::AlignHCenter);
    auto *ansehen = new FokusKnopf(
        l.vsWatchTrailer(), [this] { startDetached(external()); }, m_hinweis);
    ansehen->setObjectName(QStringLiteral("trailer-ansehen"));
    setSymbol(ansehen, MaterialSymbol::openInNew,
              AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary());
    hinweis->addWidget(ansehen, 0, Qt::AlignHCenter);
    m_hinweis->hide();
    spalte->addWidget(m_hinweis, 1);

    // The constructor can be called without open(), so the id is tested here again before it
    // reaches a player. The view also stays null when no factory can supply one.
    if (istTrailerVideoId(m_videoId))
        m_view = TrailerView::erzeugen(m_videoId, m_rahmen);
    // Without a view nothing will play, so returning here also leaves any other playback running.
    if (!m_view) {
        zeigeNichtEinbettbar();
        return;
    }
    m_view->setObjectName(QStringLiteral("trailer-player"));
    // The trailer plays at once: a film playing in the page below pauses.
    EineWiedergabe::beginnt(this);
    // The player takes the keys first; what it leaves (Back) comes up to the page.
    afterFrame(this, [this] { fokusInsBild(); });
    // Only the first error counts: the page stays on the watch-page offer from then on.
    connect(
        m_view, &TrailerView::fehler, this, [this] { zeigeNichtEinbettbar(); }, Qt::SingleShotConnection);
}

// The order matters: fokusInsBild() picks its target by the flag, and the button has to be in a
// shown hint before it takes the focus. Repeated calls do nothing, and the flag is not reset.
void TrailerScreen::zeigeNichtEinbettbar()
{
    if (m_nichtEinbettbar)
        return;
    m_nichtEinbettbar = true;
    m_rahmen->hide();
    m_hinweis->show();
    fokusInsBild();
}

// Also called by the bar at the top. The hint holds exactly one FokusKnopf, which the constructor
// creates before this can run; the guarded view pointer makes the call do nothing once the view is
// gone.
void TrailerScreen::fokusInsBild()
{
    if (m_nichtEinbettbar)
        m_hinweis->findChild<FokusKnopf *>()->setFocus(Qt::TabFocusReason);
    else if (m_view)
        m_view->setFocus(Qt::TabFocusReason);
}

void TrailerScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Back && event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepting keeps the key from travelling on to the parent widgets, which could act on it a
    // second time.
    event->accept();
    zurueck();
}

// Pops only while this page is on top, so a repeated key press or a click on a covered page cannot
// close a different one.
void TrailerScreen::zurueck()
{
    Navigator &navigator = Navigator::instance();
    if (navigator.top() == this)
        navigator.pop();
}

// The page can be destroyed while this is suspended. What is needed afterwards is therefore held
// in locals, the id as a copy and the page as a guarded pointer, and no member is touched after
// the wait.
QCoro::Task<> TrailerScreen::external()
{
    const QPointer<TrailerScreen> seite(this);
    const QString videoId = m_videoId;
    const bool geoeffnet = co_await openExternally(videoId);
    if (!geoeffnet && seite)
        Messenger::instance().zeigen(L::of(seite).shTrailerOpenFailed());
}

// For the id "abc_1" the configured watch address gets the query "v=abc_1"; setQuery() replaces
// any query that address already had.
QUrl TrailerScreen::urlFor(const QString &videoId)
{
    if (!istTrailerVideoId(videoId))
        return {};
    QUrl adresse(QStringLiteral(TOLVEK_TRAILER_WATCH_URL));
    QUrlQuery abfrage;
    abfrage.addQueryItem(QStringLiteral("v"), videoId);
    adresse.setQuery(abfrage);
    return adresse;
}

QCoro::Task<bool> TrailerScreen::openExternally(QString videoId)
{
    const QUrl adresse = urlFor(videoId);
    // A refused id gives an empty address, which is not valid, so the system is not asked and the
    // result is false.
    co_return adresse.isValid() && QDesktopServices::openUrl(adresse);
}

QCoro::Task<bool> TrailerScreen::darfLaden(QWidget *context)
{
    AppSettings &settings = AppSettings::instance();
    // Presence is tested, not the value: a stored "no" returns false at once, without asking.
    if (settings.trailerYoutubeOk)
        co_return *settings.trailerYoutubeOk;
    auto *frage = trailerFrage(context);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(frage);
    const bool ja = antwort.has_value();
    const std::optional<bool> wert = ja;
    co_await settings.saveTrailerYoutubeOk(wert);
    co_return ja;
}

QCoro::Task<> TrailerScreen::open(QWidget *context, QString title, QString videoId)
{
    // Comes before the consent step, so an id that cannot be played does not bring up the
    // question.
    if (!context || !istTrailerVideoId(videoId))
        co_return;
    // The question can stay open for long, and the calling widget may be destroyed meanwhile; the
    // raw pointer must not be used after the wait.
    const QPointer<QWidget> aufrufer(context);
    const bool darf = co_await darfLaden(context);
    Navigator &navigator = Navigator::instance();
    if (!darf || !aufrufer || !navigator.exists())
        co_return;
    navigator.push([videoId, title](QWidget *parent) { return new TrailerScreen(videoId, title, parent); });
    // Relies on the pushed page being on top right after push(). The wait ends when that page is
    // destroyed, not merely when it is hidden or covered.
    co_await ende(navigator.top());
}

} // namespace tolvek
