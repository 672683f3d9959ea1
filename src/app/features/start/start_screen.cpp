#include "features/start/start_screen.h"

#include "core/bilder/plakat_lader.h"
#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/series/series_detail_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/bewertung_text.h"
#include "features/shared/flow_layout.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/fsk_badge.h"
#include "features/shared/glass_panel.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/weichzeichner.h"
#include "features/shared/zeilen_kuerzen.h"
#include "features/start/start_takt.h"
#include "features/vod/vod_detail_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

const QString kStartBereich = QStringLiteral("start");
constexpr QRgb kStartBernstein = 0xFFFFD54A;
constexpr int kStartPlakatGlanz = 18;
constexpr int kStartFaktBreite = 320;

QColor startMitAlpha(QColor farbe, qreal alpha)
{
    farbe.setAlphaF(float(alpha));
    return farbe;
}

QColor startMischung(const QColor &a, const QColor &b, qreal anteil)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * anteil),
                            float(a.greenF() + (b.greenF() - a.greenF()) * anteil),
                            float(a.blueF() + (b.blueF() - a.blueF()) * anteil));
}

AppAccent startAkzent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

QFont startSchrift(const QFont &basis, int pixel, QFont::Weight gewicht = QFont::Normal)
{
    QFont f(basis);
    f.setPixelSize(pixel);
    f.setWeight(gewicht);
    return f;
}

void startFarbe(QWidget *widget, const QColor &farbe)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, farbe);
    p.setColor(QPalette::ButtonText, farbe);
    widget->setPalette(p);
}

/// The board's poster on the card: rounded, with a rim in the secondary colour and a glow in the primary one;
/// the raised surface colour while it loads or when it cannot be had. The widget reaches `kStartPlakatGlanz`
/// beyond the poster on every side for the glow.
class StartKartenPlakat : public QWidget
{
public:
    StartKartenPlakat(const QString &adresse, AppAccent akzent, std::function<void()> klick, QWidget *parent)
        : QWidget(parent), m_akzent(akzent), m_klick(std::move(klick))
    {
        setObjectName(QStringLiteral("start-plakat"));
        setCursor(Qt::PointingHandCursor);
        if (adresse.isEmpty())
            return;
        const int breite = PlakatBild::pixelBreite(StartScreen::kPlakatBreite, devicePixelRatioF());
        m_bild = PlakatLader::instance().imSpeicher(adresse, breite);
        if (m_bild.isNull())
            startDetached(laden(QPointer<StartKartenPlakat>(this), adresse, breite));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box =
            QRectF(rect()).adjusted(kStartPlakatGlanz, kStartPlakatGlanz, -kStartPlakatGlanz, -kStartPlakatGlanz);
        p.drawImage(QPointF(0, 0), schein());
        QPainterPath form;
        form.addRoundedRect(box, 14, 14);
        p.save();
        p.setClipPath(form);
        if (m_bild.isNull())
            p.fillRect(box, m_akzent.surfaceHigh());
        else
            PlakatBild::malen(p, box, m_bild, Qt::KeepAspectRatioByExpanding);
        p.restore();
        p.setPen(QPen(startMitAlpha(m_akzent.secondary(), 0.55), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 13, 13);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_klick)
            m_klick();
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    /// The glow, blurred once per size.
    const QImage &schein()
    {
        const qreal dichte = devicePixelRatioF();
        const QSize pixel = size() * dichte;
        if (m_schein.size() != pixel) {
            QImage form(pixel, QImage::Format_ARGB32_Premultiplied);
            form.fill(Qt::transparent);
            QPainter p(&form);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(startMitAlpha(m_akzent.primary(), 0.55));
            const qreal rand = kStartPlakatGlanz * dichte;
            p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixel)).adjusted(rand, rand, -rand, -rand), 14 * dichte,
                              14 * dichte);
            p.end();
            m_schein = weichzeichnen(form, kStartPlakatGlanz / 3.0 * dichte);
            m_schein.setDevicePixelRatio(dichte);
        }
        return m_schein;
    }

    static QCoro::Task<> laden(QPointer<StartKartenPlakat> self, QString adresse, int breite)
    {
        const BildErgebnis ergebnis = co_await PlakatLader::instance().laden(adresse, breite);
        if (!self || !ergebnis.ok())
            co_return;
        self->m_bild = ergebnis.bild;
        self->update();
    }

    AppAccent m_akzent;
    std::function<void()> m_klick;
    QImage m_bild;
    QImage m_schein;
};

/// The short accent bar under the title.
class StartAkzentStrich : public QWidget
{
public:
    StartAkzentStrich(AppAccent akzent, QWidget *parent) : QWidget(parent), m_akzent(akzent) { setFixedSize(84, 3); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient verlauf(0, 0, width(), 0);
        verlauf.setColorAt(0, m_akzent.secondary());
        verlauf.setColorAt(1, startMitAlpha(m_akzent.primary(), 0));
        p.fillRect(rect(), verlauf);
    }

private:
    AppAccent m_akzent;
};

/// One fact of the facts row: an icon in `farbe` and its text, cut at 320 px.
QWidget *startFakt(MaterialSymbol symbol, const QString &text, const QColor &symbolFarbe, const QColor &textFarbe,
                   const QString &name, QWidget *parent)
{
    auto *fakt = new QWidget(parent);
    fakt->setObjectName(name);
    auto *zeile = new QHBoxLayout(fakt);
    // 18 px between facts: the row's spacing is the 8 px between its lines.
    zeile->setContentsMargins(0, 0, 10, 0);
    zeile->setSpacing(6);
    auto *symbolLabel = new TextLabel(fakt);
    symbolLabel->setPixmap(materialPixmap(symbol, 16, symbolFarbe, fakt->devicePixelRatioF()));
    auto *textLabel = new TextLabel(fakt);
    textLabel->setObjectName(name + QStringLiteral("-text"));
    textLabel->setFont(startSchrift(textLabel->font(), 14, QFont::DemiBold));
    textLabel->setText(textLabel->fontMetrics().elidedText(text, Qt::ElideRight, kStartFaktBreite));
    startFarbe(textLabel, textFarbe);
    zeile->addWidget(symbolLabel);
    zeile->addWidget(textLabel);
    return fakt;
}

} // namespace

// --- the card ---

/// A board's card: the poster and the information panel, laid out by the card rules for the space it gets.
class StartScreen::Karte : public QWidget
{
public:
    Karte(const Tafel &tafel, const L &texte, AppAccent akzent, std::function<void()> oeffnen, QWidget *parent)
        : QWidget(parent), m_plakat(new StartKartenPlakat(tafel.bild(), akzent, std::move(oeffnen), this)),
          m_info(new QWidget(this)), m_angabe(new QScrollArea(m_info))
    {
        setObjectName(QStringLiteral("start-karte"));
        auto *spalte = new QVBoxLayout(m_info);
        spalte->setContentsMargins(0, 0, 0, 0);
        spalte->setSpacing(12);

        auto *titel = new ZeilenLabel(tafel.titel(), 2, m_info);
        titel->setObjectName(QStringLiteral("start-titel"));
        titel->setFont(startSchrift(titel->font(), 30, QFont::Bold));
        startFarbe(titel, Qt::white);
        spalte->addWidget(titel);
        spalte->addWidget(new StartAkzentStrich(akzent, m_info));

        const QString text = tafel.beschreibung();
        auto *angabe = new TextLabel(text.isEmpty() ? texte.vsNoDescription() : text);
        angabe->setObjectName(QStringLiteral("start-angabe"));
        angabe->setTextFormat(Qt::PlainText);
        angabe->setWordWrap(true);
        angabe->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        angabe->setFont(startSchrift(angabe->font(), 16));
        startFarbe(angabe, startMitAlpha(Qt::white, 0.86));
        m_angabe->setObjectName(QStringLiteral("start-angabe-bereich"));
        m_angabe->setWidget(angabe);
        m_angabe->setWidgetResizable(true);
        m_angabe->setFrameShape(QFrame::NoFrame);
        m_angabe->setFocusPolicy(Qt::NoFocus);
        m_angabe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_angabe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_angabe->viewport()->setAutoFillBackground(false);
        angabe->setAutoFillBackground(false);
        m_angabe->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        spalte->addWidget(m_angabe, 1);

        auto *fakten = new QWidget(m_info);
        fakten->setObjectName(QStringLiteral("start-fakten"));
        auto *fluss = new FlowLayout(fakten, 8, false);
        const QColor symbolFarbe = akzent.primary();
        const QColor textFarbe = startMitAlpha(Qt::white, 0.9);
        if (const VodItem *film = tafel.film()) {
            if (const std::optional<QString> laufzeit = laufzeitText(film->durationSecs()))
                fluss->addWidget(startFakt(MaterialSymbol::timer, *laufzeit, symbolFarbe, textFarbe,
                                           QStringLiteral("start-laufzeit"), fakten));
            const QString genre = film->genre().value_or(QString()).trimmed();
            if (!genre.isEmpty())
                fluss->addWidget(startFakt(MaterialSymbol::movie, genre, symbolFarbe, textFarbe,
                                           QStringLiteral("start-genre"), fakten));
        }
        if (const std::optional<int> jahr = tafel.jahr())
            fluss->addWidget(startFakt(MaterialSymbol::calendarViewWeek, QString::number(*jahr), symbolFarbe, textFarbe,
                                       QStringLiteral("start-jahr"), fakten));
        if (const std::optional<double> wertung = tafel.bewertung(); wertung && *wertung > 0)
            fluss->addWidget(startFakt(MaterialSymbol::star, bewertungText(*wertung), QColor::fromRgba(kStartBernstein),
                                       QColor::fromRgba(kStartBernstein), QStringLiteral("start-wertung"), fakten));
        if (const std::optional<int> fsk = tafel.fsk()) {
            auto *badge = new FskBadge(fsk, 30, fakten);
            badge->setObjectName(QStringLiteral("start-fsk"));
            fluss->addWidget(badge);
        }
        spalte->addWidget(fakten);
        m_rest = spalte->count();
        spalte->addStretch(0);
    }

    /// The synopsis while the card shows one.
    QScrollArea *angabe() const { return m_kompakt ? nullptr : m_angabe; }

protected:
    void resizeEvent(QResizeEvent *) override { anordnen(); }

private:
    void anordnen()
    {
        // The poster's glow needs room inside the card, which clips its children.
        const QRect innen = rect().adjusted(kStartPlakatGlanz, kStartPlakatGlanz, 0, -kStartPlakatGlanz);
        const KartenMass mass = kartenMass(innen.height(), innen.width());
        m_kompakt = mass.kompakt;
        m_angabe->setVisible(!m_kompakt);
        static_cast<QBoxLayout *>(m_info->layout())->setStretch(m_rest, m_kompakt ? 1 : 0);
        const QSize plakat = mass.plakat.toSize();
        QRect plakatBox;
        QRect infoBox;
        if (mass.schmal) {
            plakatBox = QRect(QPoint((innen.width() - plakat.width()) / 2, 0), plakat);
            infoBox = QRect(0, plakatBox.bottom() + 1 + 12, innen.width(), innen.height() - plakat.height() - 12);
        } else {
            plakatBox = QRect(QPoint(0, std::max(0, (innen.height() - plakat.height()) / 2)), plakat);
            const int links = plakat.width() + 28;
            infoBox = QRect(links, plakatBox.top(), innen.width() - links, plakat.height());
        }
        plakatBox.translate(innen.topLeft());
        infoBox.translate(innen.topLeft());
        m_plakat->setGeometry(
            plakatBox.adjusted(-kStartPlakatGlanz, -kStartPlakatGlanz, kStartPlakatGlanz, kStartPlakatGlanz));
        m_info->setGeometry(infoBox);
    }

    StartKartenPlakat *m_plakat;
    QWidget *m_info;
    QScrollArea *m_angabe;
    int m_rest = 0;
    bool m_kompakt = false;
};

// --- the card's fade ---

/// Lies over the card while a new board fades in: the backdrop behind it, the old card fading out and the new
/// one fading in, both as pictures, so that no opacity effect has to run over the card's widgets.
class StartScreen::Blende : public QWidget
{
public:
    explicit Blende(StartScreen *seite, QWidget *parent)
        : QWidget(parent), m_seite(seite), m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("start-blende"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(kKarteMs);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
            m_wert = wert.toReal();
            update();
        });
        connect(m_animation, &QVariantAnimation::finished, this, [this] {
            m_alt = m_neu = QPixmap();
            hide();
        });
        hide();
    }

    /// Covers the new card with the old one until `einblenden`.
    void halten(QPixmap alt)
    {
        m_animation->stop();
        m_alt = std::move(alt);
        m_neu = QPixmap();
        m_wert = 0;
        setGeometry(parentWidget()->rect());
        raise();
        show();
        update();
    }

    void einblenden(QPixmap neu)
    {
        m_neu = std::move(neu);
        m_animation->start();
    }

    bool laeuft() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.save();
        p.translate(-mapTo(m_seite, QPoint(0, 0)));
        m_seite->hintergrundMalen(p, m_seite->rect());
        p.restore();
        p.setOpacity(1 - m_wert);
        p.drawPixmap(0, 0, m_alt);
        p.setOpacity(m_wert);
        p.drawPixmap(0, 0, m_neu);
    }

private:
    StartScreen *m_seite;
    QVariantAnimation *m_animation;
    QPixmap m_alt;
    QPixmap m_neu;
    qreal m_wert = 0;
};

// --- the headline ---

/// The headline's content: the "new" icon, "NEW NOW ON  <LINE>" on one line, and one indicator per board.
class StartScreen::Kopf : public QWidget
{
public:
    static constexpr int kHoehe = 26;
    static constexpr int kAbstand = 6;

    explicit Kopf(std::function<void(int)> gewaehlt, QWidget *parent) : QWidget(parent), m_gewaehlt(std::move(gewaehlt))
    {
        setObjectName(QStringLiteral("start-kopf"));
        setFixedHeight(kHoehe);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setzen(const QString &vorne, const QString &linie, int anzahl, int index, AppAccent akzent)
    {
        m_vorne = vorne;
        m_linie = linie;
        m_anzahl = anzahl;
        m_index = index;
        m_akzent = akzent;
        update();
    }

    QString text() const { return m_vorne + m_linie; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int mitte = height() / 2;
        paintMaterialSymbol(p, QRectF(0, mitte - 11, 22, 22), MaterialSymbol::fiberNew, m_akzent.primary());
        const int punkteBreite = punkte();
        QFont f = startSchrift(font(), 14, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        p.setFont(f);
        const QFontMetrics fm(f);
        const int links = 32;
        const int platz = std::max(0, width() - links - punkteBreite - 20);
        const QString vorne = fm.elidedText(m_vorne, Qt::ElideRight, platz);
        p.setPen(startMitAlpha(Qt::white, 0.92));
        p.drawText(QRect(links, 0, platz, height()), Qt::AlignLeft | Qt::AlignVCenter, vorne);
        const int rest = platz - fm.horizontalAdvance(vorne);
        if (vorne == m_vorne && rest > 0) {
            p.setPen(m_akzent.primary());
            p.drawText(QRect(links + platz - rest, 0, rest, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(m_linie, Qt::ElideRight, rest));
        }
        int x = width() - punkteBreite;
        for (int i = 0; i < m_anzahl; ++i) {
            const int breite = i == m_index ? 24 : 8;
            p.setPen(Qt::NoPen);
            p.setBrush(i == m_index ? m_akzent.primary() : startMitAlpha(Qt::white, 0.3));
            p.drawRoundedRect(QRectF(x, mitte - 2.5, breite, 5), 2.5, 2.5);
            x += breite + kAbstand;
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        int x = width() - punkte();
        for (int i = 0; i < m_anzahl; ++i) {
            const int breite = i == m_index ? 24 : 8;
            // Each indicator answers a little around it, as a finger is wider than 8 px.
            if (event->position().x() >= x - kAbstand / 2 && event->position().x() < x + breite + kAbstand / 2) {
                event->accept();
                m_gewaehlt(i);
                return;
            }
            x += breite + kAbstand;
        }
        event->ignore();
    }

private:
    int punkte() const { return m_anzahl <= 0 ? 0 : 24 + (m_anzahl - 1) * (8 + kAbstand); }

    std::function<void(int)> m_gewaehlt;
    QString m_vorne;
    QString m_linie;
    int m_anzahl = 0;
    int m_index = 0;
    AppAccent m_akzent;
};

// --- the hint ---

/// The hint in the footer: an icon and a line, fading out once the page was used.
class StartScreen::Hinweis : public QWidget
{
public:
    explicit Hinweis(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("start-hinweis"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(24);
        m_animation->setStartValue(1.0);
        m_animation->setEndValue(0.0);
        m_animation->setDuration(kHinweisMs);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
            m_deckkraft = wert.toReal();
            update();
        });
    }

    void setText(const QString &text)
    {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }
    void ausblenden() { m_animation->start(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_deckkraft <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_deckkraft);
        const QColor farbe = startMitAlpha(Qt::white, 0.7);
        paintMaterialSymbol(p, QRectF(0, (height() - 18) / 2.0, 18, 18), MaterialSymbol::settingsRemote, farbe);
        QFont f = startSchrift(font(), 13);
        p.setFont(f);
        p.setPen(farbe);
        const QRect box(26, 0, width() - 26, height());
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(m_text, Qt::ElideRight, box.width()));
    }

private:
    QVariantAnimation *m_animation;
    QString m_text;
    qreal m_deckkraft = 1;
};

// --- the page ---

StartScreen::StartScreen(std::function<void()> interaktion, std::function<void()> verlassen, QWidget *parent)
    : StartScreen(std::move(interaktion), std::move(verlassen), Umgebung{}, parent)
{}

StartScreen::StartScreen(std::function<void()> interaktion, std::function<void()> verlassen, Umgebung umgebung,
                         QWidget *parent)
    : QWidget(parent), m_interaktion(std::move(interaktion)), m_verlassen(std::move(verlassen)),
      m_scheduler(umgebung.scheduler ? *umgebung.scheduler : Scheduler::system()),
      m_clock(umgebung.clock ? *umgebung.clock : Clock::system()), m_client(AppSettings::instance().xtreamConfig()),
      m_quelle(umgebung.quelle ? *umgebung.quelle : StartQuelle::vom(m_client)),
      m_takt(new StartTakt(m_scheduler, this)), m_warteUhr(m_scheduler, this),
      m_hintenBlende(new QVariantAnimation(this)), m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("start-show"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    aufbauen();

    connect(m_takt, &StartTakt::weiter, this, &StartScreen::next);
    connect(m_takt, &StartTakt::scrollen, this, [this](qint64 dauer) {
        if (QScrollArea *angabe = inhaltsAngabe())
            scrollen(angabe->verticalScrollBar()->maximum(), int(dauer), true);
    });
    m_hintenBlende->setStartValue(0.0);
    m_hintenBlende->setEndValue(1.0);
    m_hintenBlende->setDuration(kHintergrundMs);
    connect(m_hintenBlende, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
        m_hintenWert = wert.toReal();
        update();
    });
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
        if (QScrollArea *angabe = inhaltsAngabe())
            angabe->verticalScrollBar()->setValue(qRound(wert.toReal()));
    });
    connect(&activeSection(), &ObservableSignal::changed, this, &StartScreen::bereichGewechselt);

    TvFocusRegistry::registerCategory(kStartBereich, FocusNode(this));
    // Loading starts after the first frame, so that a page with nothing to show never hands over to the live
    // area while the shell is still building it.
    afterFrame(this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
        laden();
    });
}

StartScreen::~StartScreen()
{
    TvFocusRegistry::unregisterCategory(kStartBereich, FocusNode(this));
}

std::optional<Tafel> StartScreen::aktuelle() const
{
    if (m_tafeln.isEmpty())
        return std::nullopt;
    const Tafel &tafel = m_tafeln[std::clamp(m_index, 0, anzahl() - 1)];
    return m_details.value(tafel.schluessel(), tafel);
}

bool StartScreen::blendet() const
{
    const std::optional<Tafel> tafel = aktuelle();
    const bool hintenFehlt = tafel && !m_laedt && tafel->schluessel() != m_neuHinten.schluessel;
    return hintenFehlt || m_hintenBlende->state() == QAbstractAnimation::Running || m_blende->laeuft();
}

QScrollArea *StartScreen::inhaltsAngabe() const
{
    return m_karte ? m_karte->angabe() : nullptr;
}

void StartScreen::aufbauen()
{
    m_ansichten = new QStackedLayout(this);
    m_ansichten->setContentsMargins(0, 0, 0, 0);

    m_ladeAnsicht = new QWidget(this);
    auto *ladeSpalte = new QVBoxLayout(m_ladeAnsicht);
    ladeSpalte->setSpacing(16);
    ladeSpalte->addStretch(1);
    ladeSpalte->addWidget(new LadeRing(m_ladeAnsicht), 0, Qt::AlignCenter);
    m_warteText = new QLabel(m_ladeAnsicht);
    m_warteText->setObjectName(QStringLiteral("start-warte-text"));
    m_warteText->setFont(textFont(TextStyle::body, m_warteText->font()));
    m_warteText->setAlignment(Qt::AlignCenter);
    m_warteText->setWordWrap(true);
    startFarbe(m_warteText, startMitAlpha(Qt::white, 0.8));
    m_warteText->hide();
    ladeSpalte->addWidget(m_warteText);
    ladeSpalte->addStretch(1);
    m_ansichten->addWidget(m_ladeAnsicht);

    m_leerAnsicht = new QWidget(this);
    m_leerAnsicht->setObjectName(QStringLiteral("start-leer"));
    auto *leerSpalte = new QVBoxLayout(m_leerAnsicht);
    leerSpalte->addStretch(1);
    auto *symbol = new TextLabel(m_leerAnsicht);
    symbol->setPixmap(materialPixmap(MaterialSymbol::movie, 56, startMitAlpha(Qt::white, 0.6), devicePixelRatioF()));
    leerSpalte->addWidget(symbol, 0, Qt::AlignHCenter);
    m_leerText = new TextLabel(m_leerAnsicht);
    m_leerText->setObjectName(QStringLiteral("start-leer-text"));
    m_leerText->setFont(textFont(TextStyle::heading, m_leerText->font()));
    leerSpalte->addWidget(m_leerText, 0, Qt::AlignHCenter);
    m_neuLaden = new QPushButton(m_leerAnsicht);
    m_neuLaden->setObjectName(QStringLiteral("start-neu-laden"));
    connect(m_neuLaden, &QPushButton::clicked, this, [this] {
        m_laedt = true;
        zeigen(false);
        laden();
    });
    leerSpalte->addWidget(m_neuLaden, 0, Qt::AlignHCenter);
    leerSpalte->addStretch(1);
    m_ansichten->addWidget(m_leerAnsicht);

    m_tafelAnsicht = new QWidget(this);
    m_tafelAnsicht->setObjectName(QStringLiteral("start-tafeln"));
    m_tafelAnsicht->setMouseTracking(true);
    auto *spalte = new QVBoxLayout(m_tafelAnsicht);
    spalte->setContentsMargins(40, 24, 40, 24);
    spalte->setSpacing(0);
    m_kopf = new Kopf(
        [this](int i) {
            interact();
            if (i != m_index)
                gehZu(i);
        },
        nullptr);
    auto *kopfPanel = new GlassPanel(m_kopf, QMargins(16, 10, 18, 10), 16, false, m_tafelAnsicht);
    kopfPanel->setObjectName(QStringLiteral("start-kopf-panel"));
    spalte->addWidget(kopfPanel);
    // The card keeps room for the poster's glow on its edges, which belongs to these gaps.
    spalte->addSpacing(20 - kStartPlakatGlanz);
    m_kartenPlatz = new QWidget(m_tafelAnsicht);
    m_kartenPlatz->setObjectName(QStringLiteral("start-kartenplatz"));
    m_kartenPlatz->setMouseTracking(true);
    m_kartenPlatz->installEventFilter(this);
    m_blende = new Blende(this, m_kartenPlatz);
    spalte->addWidget(m_kartenPlatz, 1);

    auto *fuss = new QHBoxLayout;
    fuss->setSpacing(20);
    m_abspielen = new QPushButton(m_tafelAnsicht);
    m_abspielen->setObjectName(QStringLiteral("start-abspielen"));
    m_abspielen->setFocusPolicy(Qt::NoFocus);
    fuelle(m_abspielen);
    connect(m_abspielen, &QPushButton::clicked, this, &StartScreen::openCurrent);
    fuss->addWidget(m_abspielen);
    m_hinweis = new Hinweis(m_tafelAnsicht);
    fuss->addWidget(m_hinweis, 1);
    m_marke = new TextLabel(m_tafelAnsicht);
    m_marke->setObjectName(QStringLiteral("start-marke"));
    m_marke->setFont(textFont(TextStyle::caption, m_marke->font()));
    startFarbe(m_marke, startMitAlpha(Qt::white, 0.4));
    fuss->addWidget(m_marke);
    spalte->addLayout(fuss);
    m_ansichten->addWidget(m_tafelAnsicht);

    const auto pfeil = [this](bool weiter) {
        auto *knopf = new QToolButton(this);
        knopf->setObjectName(weiter ? QStringLiteral("start-weiter") : QStringLiteral("start-zurueck"));
        knopf->setFocusPolicy(Qt::NoFocus);
        knopf->setFixedSize(48, 48);
        knopf->setIconSize(QSize(30, 30));
        QPixmap bild = materialPixmap(MaterialSymbol::chevronRight, 30, Qt::white, devicePixelRatioF());
        if (!weiter)
            bild = QPixmap::fromImage(bild.toImage().mirrored(true, false));
        knopf->setIcon(QIcon(bild));
        knopf->setStyleSheet(QStringLiteral("QToolButton { border-radius: 24px; background: rgba(0, 0, 0, 110); "
                                            "qproperty-iconSize: 30px 30px; "
                                            "border: 1px solid rgba(255, 255, 255, 60); }"
                                            "QToolButton:hover { background: rgba(255, 255, 255, 40); }"));
        connect(knopf, &QToolButton::clicked, this, [this, weiter] {
            interact();
            weiter ? next() : prev();
        });
        knopf->hide();
        return knopf;
    };
    m_zurueckPfeil = pfeil(false);
    m_weiterPfeil = pfeil(true);
    zeigen(false);
}

void StartScreen::laden()
{
    m_schritt = StartSchritt::filme;
    m_wartetLange = false;
    m_warteUhr.start(kWarteHinweisMs, [this] {
        m_wartetLange = true;
        zeigen(false);
    });
    const auto ablauf = [](QPointer<StartScreen> self, StartQuelle quelle, Profile profil, QString konto,
                           const Clock *clock) -> QCoro::Task<> {
        const auto schritt = [self](StartSchritt s) {
            if (!self)
                return;
            self->m_schritt = s;
            if (self->m_wartetLange)
                self->zeigen(false);
        };
        const std::optional<QList<Tafel>> tafeln = co_await tafelnSammeln(
            std::move(quelle), std::move(profil), std::move(konto), clock, QPointer<QObject>(self.data()), schritt);
        if (!self || !tafeln)
            co_return;
        self->m_warteUhr.cancel();
        self->m_laedt = false;
        self->m_tafeln = *tafeln;
        self->m_index = 0;
        self->zeigen(true);
        if (self->m_tafeln.isEmpty()) {
            if (self->m_verlassen)
                self->m_verlassen();
            co_return;
        }
        self->ensureDetails(0);
        self->arm();
    };
    startDetached(ablauf(QPointer<StartScreen>(this), m_quelle, ProfileManager::instance().active(),
                         NewItemsTracker::accountKey(AppSettings::instance()), &m_clock));
}

void StartScreen::ensureDetails(int i)
{
    if (i < 0 || i >= anzahl())
        return;
    const QString schluessel = m_tafeln[i].schluessel();
    if (m_angefragt.contains(schluessel))
        return;
    m_angefragt.insert(schluessel);
    const auto holen = [](QPointer<StartScreen> self, int i, Tafel tafel,
                          std::function<QCoro::Task<ProviderResult<VodItem>>(VodItem)> details) -> QCoro::Task<> {
        const QString schluessel = tafel.schluessel();
        if (tafel.film() && !self->m_details.contains(schluessel)) {
            const ProviderResult<VodItem> ergebnis = co_await details(*tafel.film());
            if (!self)
                co_return;
            // A failed request leaves the board with its list data.
            if (ergebnis.ok()) {
                self->m_details.insert(schluessel, tafel.mitDetails(ergebnis.value));
                if (i == self->m_index)
                    self->karteBauen(false);
            }
        }
        const int anzahl = self->anzahl();
        if (anzahl == 0)
            co_return;
        const int naechste = (i + 1) % anzahl;
        if (naechste != i && !self->m_angefragt.contains(self->m_tafeln[naechste].schluessel()))
            self->ensureDetails(naechste);
    };
    startDetached(holen(QPointer<StartScreen>(this), i, m_tafeln[i], m_quelle.details));
}

void StartScreen::arm()
{
    m_takt->abbrechen();
    afterFrame(this, [this] {
        const QScrollArea *angabe = inhaltsAngabe();
        m_takt->starten(angabe ? angabe->verticalScrollBar()->maximum() : 0);
    });
}

void StartScreen::next()
{
    if (m_tafeln.isEmpty())
        return;
    gehZu((m_index + 1) % anzahl());
}

void StartScreen::prev()
{
    if (anzahl() < 2)
        return;
    gehZu((m_index + anzahl() - 1) % anzahl());
}

void StartScreen::gehZu(int index)
{
    const bool wechsel = index != m_index;
    m_index = index;
    m_scroll->stop();
    if (wechsel)
        zeigen(true);
    else if (QScrollArea *angabe = inhaltsAngabe())
        angabe->verticalScrollBar()->setValue(0);
    ensureDetails(m_index);
    arm();
}

void StartScreen::interact()
{
    if (m_beruehrt)
        return;
    m_beruehrt = true;
    m_hinweis->ausblenden();
    if (m_interaktion)
        m_interaktion();
}

void StartScreen::openCurrent()
{
    const std::optional<Tafel> tafel = aktuelle();
    if (!tafel)
        return;
    m_takt->abbrechen();
    Navigator::Route route;
    const XtreamClient client = m_client;
    if (const VodItem *film = tafel->film())
        route = [film = *film, client](QWidget *parent) {
            return new VodDetailScreen(film, client, false, {}, parent);
        };
    else
        route = [serie = *tafel->serie(), client](QWidget *parent) {
            return new SeriesDetailScreen(serie, client, false, false, parent);
        };
    const auto oeffnen = [](QPointer<StartScreen> self, Navigator::Route route) -> QCoro::Task<> {
        co_await Navigator::instance().pushUndWarten(std::move(route));
        if (self)
            self->arm();
    };
    startDetached(oeffnen(QPointer<StartScreen>(this), std::move(route)));
}

void StartScreen::plotTouched()
{
    m_takt->beruehrt();
}

void StartScreen::scrollen(qreal ziel, int dauerMs, bool linear)
{
    QScrollArea *angabe = inhaltsAngabe();
    if (!angabe)
        return;
    m_scroll->stop();
    m_scroll->setStartValue(qreal(angabe->verticalScrollBar()->value()));
    m_scroll->setEndValue(ziel);
    m_scroll->setDuration(std::max(1, dauerMs));
    m_scroll->setEasingCurve(linear ? QEasingCurve::Linear : QEasingCurve::OutCubic);
    m_scroll->start();
}

void StartScreen::bereichGewechselt()
{
    if (activeSection().value() != 0) {
        m_takt->abbrechen();
        m_scroll->stop();
        return;
    }
    if (m_takt->leer() && !m_tafeln.isEmpty())
        arm();
}

// --- showing ---

void StartScreen::zeigen(bool wechsel)
{
    const std::optional<L> texte = L::tryOf(this);
    if (m_laedt) {
        m_ansichten->setCurrentWidget(m_ladeAnsicht);
        if (texte)
            m_warteText->setText(m_schritt == StartSchritt::filme ? texte->startWartetFilme()
                                                                  : texte->startWartetSerien());
        m_warteText->setVisible(m_wartetLange);
    } else if (m_tafeln.isEmpty()) {
        if (texte) {
            m_leerText->setText(texte->vsNoMoviesLoaded());
            m_neuLaden->setText(texte->liveReload());
        }
        m_ansichten->setCurrentWidget(m_leerAnsicht);
    } else {
        m_ansichten->setCurrentWidget(m_tafelAnsicht);
        if (texte) {
            m_abspielen->setText(texte->actionPlay());
            m_hinweis->setText(AppSettings::instance().tvMode ? texte->vsHintTv() : texte->vsHintDesktop());
            m_zurueckPfeil->setToolTip(texte->startPrevious());
            m_weiterPfeil->setToolTip(texte->startNext());
        }
        setSymbol(m_abspielen, MaterialSymbol::playArrow);
        m_marke->setText(Branding::kProductName + QStringLiteral(" · ") +
                         (texte ? texte->produktTagline() : Branding::kProductTagline));
        karteBauen(wechsel);
        if (wechsel)
            hintergrundLaden();
    }
    pfeileSetzen();
    update();
    const bool tafelnDa = !m_laedt && !m_tafeln.isEmpty();
    if (std::exchange(m_zeigtTafeln, tafelnDa) != tafelnDa)
        emit zeigtTafeln(tafelnDa);
}

void StartScreen::karteBauen(bool wechsel)
{
    const std::optional<Tafel> tafel = aktuelle();
    const std::optional<L> texte = L::tryOf(this);
    if (!tafel || !texte)
        return;
    const AppAccent akzent = startAkzent();
    m_kopf->setzen(texte->startNewOn().toUpper() + QStringLiteral("  "), linienName(AppSettings::instance()).toUpper(),
                   anzahl(), m_index, akzent);

    const bool blenden = wechsel && m_karte && m_karte->isVisible() && m_kartenPlatz->isVisible();
    if (blenden)
        m_blende->halten(m_karte->grab());
    delete m_karte;
    m_karte = new Karte(
        *tafel, *texte, akzent, [this] { openCurrent(); }, m_kartenPlatz);
    m_karte->setGeometry(m_kartenPlatz->rect());
    m_karte->installEventFilter(this);
    m_karte->show();
    if (QScrollArea *angabe = m_karte->angabe())
        angabe->viewport()->installEventFilter(this);
    m_blende->raise();
    if (blenden) {
        const QPointer<Karte> karte = m_karte;
        afterFrame(this, [this, karte] {
            if (karte && m_blende->laeuft())
                m_blende->einblenden(karte->grab());
        });
    }
}

void StartScreen::hintergrundLaden()
{
    const std::optional<Tafel> tafel = aktuelle();
    if (!tafel || tafel->schluessel() == m_neuHinten.schluessel)
        return;
    const auto ankommen = [this](const QString &schluessel, QImage bild) {
        // The shown board may have changed while its picture loaded.
        const std::optional<Tafel> jetzt = aktuelle();
        if (!jetzt || jetzt->schluessel() != schluessel)
            return;
        if (!bild.isNull() && unscharf() && !m_unscharf.contains(schluessel)) {
            // Blurred once per board, from the small decode: scaled up to the page, σ 30 there.
            const qreal mass = std::max(qreal(width()) / bild.width(), qreal(height()) / bild.height());
            m_unscharf.insert(schluessel, weichzeichnen(bild, kUnschaerfe / std::max<qreal>(mass, 0.01)));
        }
        m_altHinten = m_neuHinten;
        m_neuHinten = Hintergrund{schluessel, std::move(bild), false};
        m_neuHinten.fehlte = m_neuHinten.bild.isNull();
        m_hintenWert = 0;
        m_hintenBlende->stop();
        m_hintenBlende->start();
    };
    const QString schluessel = tafel->schluessel();
    const QString adresse = tafel->bild();
    const int breite = PlakatBild::pixelBreite(kHintergrundBreite, devicePixelRatioF());
    const QImage bild = PlakatLader::instance().imSpeicher(adresse, breite);
    if (!bild.isNull() || adresse.isEmpty()) {
        ankommen(schluessel, bild);
        return;
    }
    const auto holen = [](QPointer<StartScreen> self, QString adresse, int breite, QString schluessel,
                          std::function<void(const QString &, QImage)> ankommen) -> QCoro::Task<> {
        const BildErgebnis ergebnis = co_await PlakatLader::instance().laden(adresse, breite);
        if (self)
            ankommen(schluessel, ergebnis.ok() ? ergebnis.bild : QImage());
    };
    startDetached(holen(QPointer<StartScreen>(this), adresse, breite, schluessel, ankommen));
}

void StartScreen::pfeileSetzen()
{
    const bool zeigen = !m_laedt && anzahl() >= 2 && !AppSettings::instance().tvMode;
    m_zurueckPfeil->setVisible(zeigen);
    m_weiterPfeil->setVisible(zeigen);
    if (zeigen) {
        const int y = (height() - m_zurueckPfeil->height()) / 2;
        m_zurueckPfeil->move(6, y);
        m_weiterPfeil->move(width() - m_weiterPfeil->width() - 6, y);
        m_zurueckPfeil->raise();
        m_weiterPfeil->raise();
    }
}

bool StartScreen::unscharf() const
{
    const AppSettings &settings = AppSettings::instance();
    return !settings.tvMode && settings.leistungsStufe == 0;
}

void StartScreen::bildMalen(QPainter &painter, const QRect &seite, const QImage &bild, bool fehlte) const
{
    if (fehlte || bild.isNull()) {
        painter.fillRect(seite, QColor::fromRgba(kOhneBild));
        return;
    }
    PlakatBild::malen(painter, seite, bild, Qt::KeepAspectRatioByExpanding);
}

void StartScreen::hintergrundMalen(QPainter &painter, const QRect &seite) const
{
    const AppAccent akzent = startAkzent();
    painter.fillRect(seite, akzent.background());
    if (m_tafeln.isEmpty() || m_laedt)
        return;
    const auto bildVon = [this](const Hintergrund &h) {
        return unscharf() ? m_unscharf.value(h.schluessel, h.bild) : h.bild;
    };
    if (!m_altHinten.schluessel.isEmpty() && m_hintenWert < 1) {
        painter.setOpacity(1 - m_hintenWert);
        bildMalen(painter, seite, bildVon(m_altHinten), m_altHinten.fehlte);
    }
    if (!m_neuHinten.schluessel.isEmpty()) {
        painter.setOpacity(m_hintenWert);
        bildMalen(painter, seite, bildVon(m_neuHinten), m_neuHinten.fehlte);
    }
    painter.setOpacity(1);
    const QColor grund = akzent.background();
    QLinearGradient verlauf(seite.topLeft(), seite.topRight());
    verlauf.setColorAt(0, startMitAlpha(grund, 0.96));
    verlauf.setColorAt(0.55, startMitAlpha(grund, 0.86));
    verlauf.setColorAt(1, startMitAlpha(startMischung(grund, akzent.primary(), 0.16), 0.8));
    painter.fillRect(seite, verlauf);
}

// --- events ---

void StartScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    hintergrundMalen(painter, rect());
}

void StartScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    pfeileSetzen();
}

bool StartScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_kartenPlatz && event->type() == QEvent::Resize) {
        if (m_karte)
            m_karte->setGeometry(m_kartenPlatz->rect());
        if (m_blende->laeuft())
            m_blende->setGeometry(m_kartenPlatz->rect());
    }
    if (event->type() == QEvent::Wheel && inhaltsAngabe() && watched == inhaltsAngabe()->viewport())
        plotTouched();
    return QWidget::eventFilter(watched, event);
}

void StartScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        openCurrent();
        event->accept();
        return;
    case Qt::Key_Right:
        next();
        event->accept();
        return;
    case Qt::Key_Left:
        if (m_verlassen)
            m_verlassen();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QScrollArea *angabe = inhaltsAngabe();
        const int laenge = angabe ? angabe->verticalScrollBar()->maximum() : 0;
        if (laenge <= StartTakt::kUeberlaufToleranz) {
            event->ignore();
            return;
        }
        const int schritt = event->key() == Qt::Key_Down ? kTastenSchrittPx : -kTastenSchrittPx;
        scrollen(std::clamp(angabe->verticalScrollBar()->value() + schritt, 0, laenge), kTastenScrollMs, false);
        plotTouched();
        event->accept();
        return;
    }
    default:
        if (m_beruehrt) {
            event->ignore();
            return;
        }
        interact();
        event->accept();
    }
}

void StartScreen::mousePressEvent(QMouseEvent *event)
{
    m_gedrueckt = event->button() == Qt::LeftButton;
    m_wisch = {{event->position(), event->timestamp()}};
    event->accept();
}

void StartScreen::mouseMoveEvent(QMouseEvent *event)
{
    interact();
    if (m_gedrueckt) {
        m_wisch.append({event->position(), event->timestamp()});
        // The speed at the end counts: the last tenth of a second is enough.
        while (m_wisch.size() > 2 && event->timestamp() - m_wisch.first().zeit > 100)
            m_wisch.removeFirst();
    }
    event->accept();
}

void StartScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_gedrueckt) {
        event->ignore();
        return;
    }
    m_gedrueckt = false;
    interact();
    if (anzahl() >= 2 && !m_wisch.isEmpty()) {
        const WischPunkt &anfang = m_wisch.first();
        const qreal sekunden = std::max<quint64>(event->timestamp() - anfang.zeit, 1) / 1000.0;
        const qreal tempo = (event->position().x() - anfang.pos.x()) / sekunden;
        if (std::abs(tempo) >= kWischTempo && std::abs(event->position().x() - anfang.pos.x()) > 8)
            tempo < 0 ? next() : prev();
    }
    m_wisch.clear();
    event->accept();
}

void StartScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        zeigen(false);
}

} // namespace tolvek
