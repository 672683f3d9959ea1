/*
 * Awaits a cast request and swaps its progress bar for a row of cards, an error hint or nothing.
 * The constructor chooses between the missing-key hint and the wait; from there `folgen` runs
 * detached, keeps `m_inhalt` on the one widget being shown and announces the outcome through
 * `setStand` once that widget is in place. A card paints only its texts, while its portrait is a
 * child widget that lets the mouse through to the button.
 */
#include "features/shared/cast_strip.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/key_codes.h"
#include "core/utils/mask.h"
#include "features/shared/focus_ring.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/text_label.h"
#include "features/shared/zeilen_kuerzen.h"
#include "features/vod/person_movies_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kKleineSchrift = 12;
constexpr QRgb kOrangeAkzent = 0xFFFFAB40;
constexpr QRgb kRotAkzent = 0xFFFF5252;
constexpr int kTextAbstand = 6;
constexpr int kBalkenHoehe = 2;
constexpr qreal kGedaempft = 0.6;

// A dark box with a person outline, where there is no portrait.
class PortraitPlatzhalter : public QWidget
{
public:
    explicit PortraitPlatzhalter(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("cast-platzhalter"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2A, 0x2A, 0x2A));
        p.drawRoundedRect(QRectF(rect()), CastKarte::kEcken, CastKarte::kEcken);
        // The figure scales with the shorter side. For a portrait of 90 × 110, `s` is 36: a head
        // of radius 7.92 sits 9 above the middle, over the upper half of an ellipse 32.4 wide.
        const qreal s = qMin(width(), height()) * 0.4;
        const QPointF mitte = QRectF(rect()).center();
        p.setPen(QPen(QColor(255, 255, 255, 97), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(mitte.x(), mitte.y() - s * 0.25), s * 0.22, s * 0.22);
        p.drawArc(QRectF(mitte.x() - s * 0.45, mitte.y() + s * 0.05, s * 0.9, s * 0.8), 0, 180 * 16);
    }
};

} // namespace

CastStrip::CastStrip(QCoro::Task<QList<Person>> anfrage, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!AppSettings::instance().tmdbKeyConfigured()) {
        // The page started its request all the same; it finishes unobserved.
        m_stand = Stand::ohneSchluessel;
        hinweis(L::of(this).shTmdbKeyMissing(), QColor::fromRgba(kOrangeAkzent));
        return;
    }
    m_stand = Stand::laedt;
    auto *balken = new QProgressBar(this);
    balken->setObjectName(QStringLiteral("cast-laedt"));
    // An empty range turns the bar into an endless busy indicator.
    balken->setRange(0, 0);
    balken->setTextVisible(false);
    balken->setFixedHeight(kBalkenHoehe);
    m_inhalt = balken;
    layout->addWidget(balken);
    // Started last, because the coroutine runs at once up to its first suspension: with a request
    // that has already finished, `folgen` may delete the bar and emit its state before the
    // constructor returns.
    startDetached(folgen(std::move(anfrage)));
}

QCoro::Task<> CastStrip::folgen(QCoro::Task<QList<Person>> anfrage)
{
    // The strip can be deleted while the request runs, so after the await no member may be touched
    // until this pointer has been checked.
    QPointer<CastStrip> self(this);
    QList<Person> personen;
    std::optional<QString> fehler;
    try {
        personen = co_await std::move(anfrage);
    } catch (const std::exception &e) {
        // Only kept here and shown further down, since the catch blocks also run when the strip is
        // already gone.
        fehler = QString::fromUtf8(e.what());
    } catch (...) {
        // An empty text still counts as a failure, because the optional is set.
        fehler = QString();
    }
    if (!self)
        co_return;
    delete m_inhalt;
    // An empty cast puts nothing in the bar's place, so the pointer must not keep the deleted
    // widget.
    m_inhalt = nullptr;
    if (fehler) {
        // The request address carries the film-metadata key, and errors tend to quote it.
        hinweis(L::of(this).shCastLoadFailed(maskiereZugangsdaten(*fehler)), QColor::fromRgba(kRotAkzent));
        setStand(Stand::fehlgeschlagen);
    } else if (personen.isEmpty()) {
        setStand(Stand::leer);
    } else {
        zeigen(personen);
        setStand(Stand::gezeigt);
    }
}

void CastStrip::setStand(Stand stand)
{
    m_stand = stand;
    Q_EMIT standChanged(stand);
}

void CastStrip::hinweis(const QString &text, QColor farbe)
{
    auto *label = new TextLabel(text, this);
    label->setObjectName(QStringLiteral("cast-hinweis"));
    label->setWordWrap(true);
    QFont schrift = label->font();
    schrift.setPixelSize(kKleineSchrift);
    label->setFont(schrift);
    QPalette farben = label->palette();
    farben.setColor(QPalette::WindowText, farbe);
    label->setPalette(farben);
    m_inhalt = label;
    layout()->addWidget(label);
}

void CastStrip::zeigen(const QList<Person> &personen)
{
    auto *spalte = new QWidget(this);
    auto *spaltenLayout = new QVBoxLayout(spalte);
    spaltenLayout->setContentsMargins(0, 0, 0, 0);
    spaltenLayout->setSpacing(8);
    auto *titel = new TextLabel(L::of(this).shCast(), spalte);
    titel->setObjectName(QStringLiteral("cast-titel"));
    QFont titelSchrift = titel->font();
    titelSchrift.setWeight(QFont::DemiBold);
    titel->setFont(titelSchrift);
    spaltenLayout->addWidget(titel);

    auto *reihe = new QWidget;
    auto *reihenLayout = new QHBoxLayout(reihe);
    reihenLayout->setContentsMargins(0, 0, 0, 0);
    reihenLayout->setSpacing(kAbstand);
    // Cards without a role are shorter than the others; aligned to the top, their portraits still
    // stand in one line.
    for (const Person &person : personen)
        reihenLayout->addWidget(new FocusRing(new CastKarte(person)), 0, Qt::AlignTop);
    // Takes up the spare width, so that a few cards stay together at the leading edge.
    reihenLayout->addStretch(1);

    auto *rollen = new QScrollArea(spalte);
    rollen->setObjectName(QStringLiteral("cast-reihe"));
    rollen->setFrameShape(QFrame::NoFrame);
    rollen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rollen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards take the focus themselves; the area would only be an extra stop on the way.
    rollen->setFocusPolicy(Qt::NoFocus);
    rollen->setWidgetResizable(true);
    rollen->setFixedHeight(kZeilenHoehe);
    // The scroll area takes ownership of the row, which was created without a parent.
    rollen->setWidget(reihe);
    spaltenLayout->addWidget(rollen);
    m_inhalt = spalte;
    layout()->addWidget(spalte);
}

CastKarte::CastKarte(Person person, QWidget *parent) : QAbstractButton(parent), m_person(std::move(person))
{
    setObjectName(QStringLiteral("cast-%1").arg(m_person.id));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Kept with its line break, which `paintEvent` counts to place the role.
    m_name = hoechstensZeilen(m_person.name, namensSchrift(), kBreite, 2);
    const QString rolle = m_person.character.value_or(QString());
    m_rolle = rolle.isEmpty() ? QString() : QFontMetrics(rollenSchrift()).elidedText(rolle, Qt::ElideRight, kBreite);
    setAccessibleName(m_person.name);
    // Must follow the assignment of `m_rolle`, since the height depends on whether there is a
    // role.
    setFixedSize(sizeHint());

    // Serves twice: directly when there is no address, and as the `fehler` factory of the image.
    const auto platzhalter = [](QWidget *parent) -> QWidget * { return new PortraitPlatzhalter(parent); };
    QWidget *portrait = nullptr;
    const QString adresse = m_person.profileUrl.value_or(QString());
    if (adresse.isEmpty())
        portrait = platzhalter(this);
    else
        portrait = new PlakatBild(
            adresse, kDecodeBreite,
            {.fit = Qt::KeepAspectRatioByExpanding, .breite = kBreite, .hoehe = kPortraitHoehe, .fehler = platzhalter},
            this);
    // The whole card is one button, so clicks on the portrait have to reach it.
    portrait->setAttribute(Qt::WA_TransparentForMouseEvents);
    portrait->setGeometry(0, 0, kBreite, kPortraitHoehe);

    // The page factory carries its own copy of the person and so does not depend on this card
    // staying alive.
    connect(this, &QAbstractButton::clicked, this, [person = m_person] {
        Navigator::instance().push([person](QWidget *parent) { return new PersonMoviesScreen(person, parent); });
    });
}

QFont CastKarte::namensSchrift() const
{
    QFont schrift = font();
    schrift.setPixelSize(kKleineSchrift);
    schrift.setWeight(QFont::DemiBold);
    return schrift;
}

QFont CastKarte::rollenSchrift() const
{
    QFont schrift = font();
    schrift.setPixelSize(kKleineSchrift);
    return schrift;
}

// Reserves two name lines even for a short name, and one more line only for a role. With a line
// spacing of 15 and a role height of 14 that makes 110 + 6 + 30 + 14 = 160.
QSize CastKarte::sizeHint() const
{
    const QFontMetrics name(namensSchrift());
    const QFontMetrics rolle(rollenSchrift());
    const int hoehe = kPortraitHoehe + kTextAbstand + 2 * name.lineSpacing() + (m_rolle.isEmpty() ? 0 : rolle.height());
    return {kBreite, hoehe};
}

void CastKarte::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor text = AppAccent::textColor();
    p.setPen(text);
    p.setFont(namensSchrift());
    const QFontMetrics name(namensSchrift());
    const QRect namensBox(0, kPortraitHoehe + kTextAbstand, kBreite, 2 * name.lineSpacing());
    p.drawText(namensBox, Qt::AlignLeft | Qt::AlignTop, m_name);
    if (m_rolle.isEmpty())
        return;
    QColor gedaempft = text;
    gedaempft.setAlphaF(float(kGedaempft));
    p.setPen(gedaempft);
    p.setFont(rollenSchrift());
    const QFontMetrics zeilen(rollenSchrift());
    // The role follows the lines really used, not the two reserved ones: with a line spacing of 15
    // it starts at 131 below a name of one line and at 146 below one of two.
    const int zeilenZahl = int(m_name.count(QLatin1Char('\n'))) + 1;
    p.drawText(QRect(0, namensBox.top() + zeilenZahl * name.lineSpacing(), kBreite, zeilen.height()),
               Qt::AlignLeft | Qt::AlignTop, m_rolle);
}

} // namespace tolvek
