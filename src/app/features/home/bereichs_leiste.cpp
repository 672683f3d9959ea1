/*
 * Lays out the home shell's vertical navigation: a brand mark, an optional profile button, a
 * dividing line and an entry per area. `setzen` compares its arguments with the last state and, on
 * a difference, calls `bauen`, which discards the column's widgets, makes new ones and puts the
 * focus back. `retranslate` then fills in the names, which decide how tall the entries are, and
 * runs again on a language change. Clicks travel from the widgets through `beiKlick` to the
 * signals, while keys pass the scroll area untouched on their way to the shell.
 */
#include "features/home/bereichs_leiste.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/profiles/profile_manager.h"
#include "features/home/rail_order.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr int kSymbol = 26;
constexpr qreal kEintragRadius = 12;
constexpr qreal kProfilRadius = 10;
constexpr int kMarkeHoehe = 40;
constexpr int kMarkeBreite = 160;

// Entries ask for this on each paint, so a changed accent shows with their next repaint; the name
// mark takes the colour once, when it is built.
AppAccent akzent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

/// One area on the rail: its icon over its name in at most two lines.
class RailEintrag final : public QWidget
{
public:
    // The weight is set before `setName` measures, since bold text is wider and may need the
    // second line. The empty name gives the entry its one-line height until `retranslate` supplies
    // the real one.
    RailEintrag(int bereich, bool gewaehlt, QWidget *parent) : QWidget(parent), m_bereich(bereich), m_gewaehlt(gewaehlt)
    {
        setObjectName(QStringLiteral("rail-") + bereichsSchluessel(bereich));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        QFont schrift = font();
        schrift.setPixelSize(12);
        schrift.setWeight(gewaehlt ? QFont::Bold : QFont::Normal);
        setFont(schrift);
        setName({});
    }
    std::function<void()> beiKlick;
    void setName(const QString &name)
    {
        m_name = name;
        setAccessibleName(name);
        // One line or two: the entry is as tall as its name needs.
        const QRect zwei =
            fontMetrics().boundingRect(QRect(0, 0, textBreite(), 1000), Qt::AlignHCenter | Qt::TextWordWrap,
                                       name.isEmpty() ? QStringLiteral("X") : name);
        // Wrapped height over line spacing gives the line count: 30 over 15 is 2. A name that
        // would need three lines still counts as 2 and is cut in `paintEvent`; an empty one is
        // measured as "X" and counts as 1.
        const int zeilen = std::clamp(int(std::lround(zwei.height() / double(fontMetrics().lineSpacing()))), 1, 2);
        // The fixed parts come to 7 + 26 + 3 + 7 = 43. One line adds ceil(13.8) = 14 for a height
        // of 57, two add ceil(27.6) = 28 for 71.
        setFixedHeight(kRand + kSymbol + kAbstand + int(std::ceil(zeilen * kZeile)) + kRand);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppAccent a = akzent();
        QColor vorne = AppAccent::textColor();
        vorne.setAlphaF(0.7f);
        if (m_gewaehlt) {
            QColor grund = a.primary();
            grund.setAlphaF(0.30f);
            p.setPen(Qt::NoPen);
            p.setBrush(grund);
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), kEintragRadius, kEintragRadius);
            vorne = a.secondary();
        }
        const QRectF symbol((width() - kSymbol) / 2.0, kRand, kSymbol, kSymbol);
        if (m_gewaehlt)
            paintMaterialSymbol(p, symbol, bereichsSymbol(m_bereich), vorne);
        else
            paintMaterialSymbolOutline(p, symbol, bereichsSymbol(m_bereich), vorne, 1.5);
        p.setPen(vorne);
        const QRectF text((width() - textBreite()) / 2.0, symbol.bottom() + kAbstand, textBreite(),
                          height() - symbol.bottom() - kAbstand - kRand);
        QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
        // Lets a single long word break inside itself; wrapping at spaces alone would let it run
        // past the entry's width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Cut to twice the line width because the wrap spreads the text over two lines.
        p.drawText(text, fontMetrics().elidedText(m_name, Qt::ElideRight, int(text.width()) * 2), option);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that took the press, wherever the pointer is by then.
        // Dragging off the entry before letting go therefore cancels the click.
        if (rect().contains(event->position().toPoint()) && beiKlick)
            beiKlick();
    }

private:
    static constexpr int kRand = 7;
    static constexpr int kAbstand = 3;
    static constexpr qreal kZeile = 12 * 1.15;
    int textBreite() const { return BereichsLeiste::kBreite - 2 * FocusRing::kInset - 12; }

    int m_bereich;
    bool m_gewaehlt;
    QString m_name;
};

/// The profile button of the rail's head: the avatar, the name and "Switch".
class ProfilKnopf final : public QWidget
{
public:
    // Copies name and avatar out of `profil` once. A later change reaches the screen through a new
    // button, which is why `setzen` compares these fields.
    ProfilKnopf(const Profile &profil, QWidget *parent)
        : QWidget(parent), m_name(new TextLabel(this)), m_kurz(new TextLabel(this))
    {
        setObjectName(QStringLiteral("rail-profil"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *spalte = new QVBoxLayout(this);
        spalte->setContentsMargins(4, 6, 4, 6);
        spalte->setSpacing(2);
        auto *avatar = new ProfileAvatar(profil.avatarIndex, 16, this);
        spalte->addWidget(avatar, 0, Qt::AlignHCenter);
        QFont klein = font();
        klein.setPixelSize(11);
        m_name->setFont(klein);
        m_name->setAlignment(Qt::AlignHCenter);
        // Measured in the small font it is drawn with and cut to 88 pixels (108 less 20), so that
        // a long name does not ask for more width than the rail has.
        m_name->setText(QFontMetrics(klein).elidedText(profil.name, Qt::ElideRight, BereichsLeiste::kBreite - 20));
        spalte->addWidget(m_name);
        QFont winzig = font();
        winzig.setPixelSize(9);
        m_kurz->setFont(winzig);
        m_kurz->setAlignment(Qt::AlignHCenter);
        QPalette blass = m_kurz->palette();
        QColor farbe = AppAccent::textColor();
        farbe.setAlphaF(0.5f);
        blass.setColor(QPalette::WindowText, farbe);
        m_kurz->setPalette(blass);
        spalte->addWidget(m_kurz);
        // The avatar and the labels cover most of the button. Letting the mouse through them makes
        // press and release arrive at the button itself, where `beiKlick` is called.
        for (QWidget *kind : findChildren<QWidget *>())
            kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    std::function<void()> beiKlick;
    void retranslate(const L &l) { m_kurz->setText(l.profilWechselKurz()); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()) && beiKlick)
            beiKlick();
    }

private:
    QLabel *m_name;
    QLabel *m_kurz;
};

/// The rail scrolls with the focus only: its keys belong to the shell.
class RailFlaeche final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    // A scroll area would use the arrow keys to scroll. Ignoring the event hands it on to the
    // parent widgets and so up to the shell.
    void keyPressEvent(QKeyEvent *event) override { event->ignore(); }
};

QLabel *namensMarke(QWidget *parent)
{
    auto *name = new TextLabel(parent);
    name->setObjectName(QStringLiteral("rail-marke"));
    const Branding &branding = Branding::instance();
    QFont schrift = name->font();
    if (const std::optional<QString> familie = branding.fontFamily())
        schrift.setFamily(*familie);
    schrift.setPixelSize(19);
    schrift.setWeight(QFont::ExtraBold);
    schrift.setLetterSpacing(QFont::AbsoluteSpacing, branding.font == QLatin1String("hand") ? 1 : 3);
    name->setFont(schrift);
    name->setAlignment(Qt::AlignCenter);
    QPalette farbe = name->palette();
    farbe.setColor(QPalette::WindowText, akzent().primary());
    name->setPalette(farbe);
    const QString text = AppSettings::instance().anzeigeNameEffektiv();
    // The metrics come from the finished `schrift`, letter spacing included, so the cut at 96
    // pixels (108 less 12) matches what is drawn. The tooltip keeps the full name.
    name->setText(QFontMetrics(schrift).elidedText(text, Qt::ElideRight, BereichsLeiste::kBreite - 12));
    name->setToolTip(text);
    return name;
}

} // namespace

BereichsLeiste::BereichsLeiste(QWidget *parent) : QWidget(parent), m_spalte(nullptr)
{
    setObjectName(QStringLiteral("bereichs-leiste"));
    setFixedWidth(kBreite);
    setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::navigationRail));
    setAttribute(Qt::WA_StyledBackground);
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    auto *flaeche = new RailFlaeche(this);
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setWidgetResizable(true);
    flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flaeche->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flaeche->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because `setWidget` takes ownership. `bauen` and `marke` find it again
    // as the parent of `m_spalte`, so that layout has to stay installed on it.
    auto *innen = new QWidget;
    innen->setAutoFillBackground(false);
    m_spalte = new QVBoxLayout(innen);
    m_spalte->setContentsMargins(0, 10, 0, 8);
    m_spalte->setSpacing(2);
    flaeche->setWidget(innen);
    flaeche->viewport()->setAutoFillBackground(false);
    aussen->addWidget(flaeche);
}

QWidget *BereichsLeiste::eintrag(int bereich) const
{
    // An area in range but not on the rail has a null slot, so it gives the same answer as a
    // number out of range.
    return bereich >= 0 && bereich < int(m_eintraege.size()) ? m_eintraege[bereich] : nullptr;
}

std::optional<int> BereichsLeiste::bereichVon(const QWidget *widget) const
{
    // The null test matters: the slots of areas not shown are null too, and a null `widget` would
    // match the first of them.
    for (int i = 0; i < int(m_eintraege.size()); ++i)
        if (widget && m_eintraege[i] == widget)
            return i;
    return std::nullopt;
}

void BereichsLeiste::setzen(const QList<int> &shown, int gewaehlt, const std::optional<Profile> &profil)
{
    // `m_profil` is dereferenced after the first test has shown that both profiles are set or both
    // missing; two missing ones count as equal.
    const bool profilGleich = profil.has_value() == m_profil.has_value() &&
                              (!profil || (profil->id == m_profil->id && profil->name == m_profil->name &&
                                           profil->avatarIndex == m_profil->avatarIndex));
    // `m_gebaut` lets the first call build even when its arguments equal the initial members
    // (empty list, -1, no profile). Later calls with equal arguments keep the widgets, and with
    // them the focus and the scroll position.
    if (m_gebaut && shown == m_shown && gewaehlt == m_gewaehlt && profilGleich)
        return;
    m_shown = shown;
    m_gewaehlt = gewaehlt;
    m_profil = profil;
    bauen();
}

void BereichsLeiste::bauen()
{
    // The focus stays on the entry of the same area across a rebuild.
    QWidget *fokus = focusWidget();
    // Looked up before the column is emptied, because the search goes by the pointers cleared
    // below. The area number survives the rebuild, the widget does not.
    const std::optional<int> fokusBereich = bereichVon(fokus);
    const bool profilFokus = fokus && fokus == m_profilKnopf;
    QWidget *innen = m_spalte->parentWidget();
    while (QLayoutItem *item = m_spalte->takeAt(0)) {
        // A click can lead here: `beiKlick` emits a signal whose receiver may call `setzen`.
        // `deleteLater` keeps the clicked widget alive until its handler has returned. Spacings
        // have no widget, but their items are deleted as well, since `takeAt` hands over
        // ownership.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old widgets still exist until the event loop deletes them; clearing the slots keeps
    // `eintrag` and `retranslate` from reaching them.
    m_eintraege.fill(nullptr);
    m_profilKnopf = nullptr;
    m_gebaut = true;

    m_spalte->addWidget(marke());
    if (m_profil) {
        auto *knopf = new ProfilKnopf(*m_profil, nullptr);
        knopf->beiKlick = [this] { emit profilGedrueckt(); };
        m_profilKnopf = knopf;
        m_spalte->addSpacing(6);
        m_spalte->addWidget(new FocusRing(knopf, innen, kProfilRadius));
    }
    QWidget *linie = trennLinie(Qt::Horizontal, innen);
    auto *linienZeile = new QWidget(innen);
    auto *linienLayout = new QHBoxLayout(linienZeile);
    linienLayout->setContentsMargins(10, 8, 10, 0);
    linienLayout->addWidget(linie);
    m_spalte->addWidget(linienZeile);
    m_spalte->addSpacing(6);
    for (const int bereich : std::as_const(m_shown)) {
        auto *e = new RailEintrag(bereich, bereich == m_gewaehlt, nullptr);
        e->beiKlick = [this, bereich] { emit gewaehlt(bereich); };
        // The area number is the index, so `setzen` must be given areas from 0 to 11, each at most
        // once: of two entries for one area the slot would know just the later.
        m_eintraege[bereich] = e;
        m_spalte->addWidget(new FocusRing(e, innen, kEintragRadius));
    }
    m_spalte->addSpacing(8);
    m_spalte->addStretch(1);
    // Names come before the focus, as `setName` also fixes each entry's final height.
    retranslate();
    if (fokusBereich && eintrag(*fokusBereich))
        eintrag(*fokusBereich)->setFocus(Qt::OtherFocusReason);
    else if (profilFokus && m_profilKnopf)
        m_profilKnopf->setFocus(Qt::OtherFocusReason);
}

QWidget *BereichsLeiste::marke()
{
    QWidget *innen = m_spalte->parentWidget();
    const QString logo = AppSettings::instance().anzeigeLogoUrl.trimmed();
    // A blank address counts as no logo. Both ways give the mark the object name "rail-marke", so
    // it can be found without knowing which one stands there.
    if (!logo.isEmpty()) {
        PlakatOptionen optionen;
        optionen.hoehe = kMarkeHoehe;
        optionen.fehler = [](QWidget *parent) { return namensMarke(parent); };
        auto *bild = new PlakatBild(logo, kMarkeBreite, optionen, innen);
        bild->setObjectName(QStringLiteral("rail-marke"));
        return bild;
    }
    return namensMarke(innen);
}

void BereichsLeiste::retranslate()
{
    const std::optional<L> l = L::tryOf(this);
    if (!l)
        return;
    // `bauen` puts nothing but `RailEintrag` objects into the slots, which is what makes the
    // static cast valid. A null slot stays null through it and is skipped.
    for (int i = 0; i < int(m_eintraege.size()); ++i)
        if (auto *e = static_cast<RailEintrag *>(m_eintraege[i]))
            e->setName(bereichsName(*l, i));
    if (auto *knopf = static_cast<ProfilKnopf *>(m_profilKnopf))
        knopf->retranslate(*l);
}

void BereichsLeiste::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

} // namespace tolvek
