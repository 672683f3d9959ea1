/*
 * Shows the home areas as a row of exclusive buttons, with an optional profile button in front.
 * setzen is the way in: it rebuilds the row when the areas or the displayed profile data differ,
 * and then marks the selected position. A click travels through the button group and leaves as
 * bereichGewaehlt with the area number. m_knoepfe and m_bereiche run in parallel, so position i in
 * one belongs to position i in the other.
 */
#include "features/home/untere_leiste.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/home/rail_order.h"
#include "features/shared/material_symbol.h"
#include "features/shared/profile_avatars.h"
#include "l10n/app_localizations.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace tolvek {

namespace {

constexpr int kSymbolGroesse = 24;
constexpr int kAvatarRadius = 16;

} // namespace

UntereLeiste::UntereLeiste(QWidget *parent)
    : QWidget(parent), m_zeile(new QHBoxLayout(this)), m_gruppe(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("untere-leiste"));
    setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::navigationBar));
    setAttribute(Qt::WA_StyledBackground);
    m_zeile->setContentsMargins(8, 6, 8, 6);
    m_zeile->setSpacing(4);
    m_gruppe->setExclusive(true);
    // The id is the area number that knoepfeBauen gave the button, not its position in the row.
    connect(m_gruppe, &QButtonGroup::idClicked, this, [this](int bereich) { emit bereichGewaehlt(bereich); });
}

// Takes an area number, whereas `gewaehlt` in setzen is a position. Null when the area is not in
// the row.
QToolButton *UntereLeiste::knopf(int bereich) const
{
    const qsizetype i = m_bereiche.indexOf(bereich);
    return i >= 0 ? m_knoepfe[i] : nullptr;
}

void UntereLeiste::setzen(const QList<int> &bereiche, int gewaehlt, const std::optional<Profile> &profil)
{
    // The fields are compared only once both sides are known to hold a profile, so reading
    // m_profil is valid there. Only the id, the name and the avatar trigger a rebuild.
    const bool profilNeu = profil.has_value() != m_profil.has_value() ||
                           (profil && (profil->id != m_profil->id || profil->name != m_profil->name ||
                                       profil->avatarIndex != m_profil->avatarIndex));
    if (bereiche != m_bereiche || profilNeu) {
        m_bereiche = bereiche;
        m_profil = profil;
        knoepfeBauen();
    }
    // A position outside the row, such as -1, leaves the present selection as it is. setChecked
    // does not raise idClicked, so selecting from code emits no bereichGewaehlt.
    if (gewaehlt >= 0 && gewaehlt < m_knoepfe.size())
        m_knoepfe[gewaehlt]->setChecked(true);
}

void UntereLeiste::knoepfeBauen()
{
    // Deleting a button also takes it out of the layout and the group, so only the own list has to
    // be cleared.
    for (QToolButton *k : std::as_const(m_knoepfe))
        delete k;
    m_knoepfe.clear();
    delete m_profilKnopf;
    m_profilKnopf = nullptr;

    if (m_profil) {
        m_profilKnopf = new QToolButton(this);
        m_profilKnopf->setObjectName(QStringLiteral("nav-profil"));
        m_profilKnopf->setAutoRaise(true);
        // 2 * 16 + 8 gives 40 pixels, which leaves a margin of 4 around the avatar.
        const int seite = 2 * kAvatarRadius + 8;
        m_profilKnopf->setFixedSize(seite, seite);
        auto *mitte = new QHBoxLayout(m_profilKnopf);
        mitte->setContentsMargins(0, 0, 0, 0);
        auto *avatar = new ProfileAvatar(m_profil->avatarIndex, kAvatarRadius, m_profilKnopf);
        // Lets the click pass through the avatar to the button beneath it.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        mitte->addWidget(avatar, 0, Qt::AlignCenter);
        connect(m_profilKnopf, &QToolButton::clicked, this, &UntereLeiste::profilGedrueckt);
        m_zeile->addWidget(m_profilKnopf);
    }

    // Accent and text colour are read at build time and drawn into the icons, so they stay as they
    // are until the next rebuild.
    const AppAccent accent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    QColor aus = AppAccent::textColor();
    aus.setAlphaF(0.7f);
    for (const int bereich : std::as_const(m_bereiche)) {
        auto *k = new QToolButton(this);
        k->setObjectName(QStringLiteral("nav-") + bereichsSchluessel(bereich));
        k->setCheckable(true);
        k->setIcon(materialToggleIcon(bereichsSymbol(bereich), aus, accent.secondary()));
        k->setIconSize(QSize(kSymbolGroesse, kSymbolGroesse));
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_gruppe->addButton(k, bereich);
        m_zeile->addWidget(k, 1);
        m_knoepfe.append(k);
    }
    // The new buttons have neither text nor style yet, and no resize or language event need follow
    // to supply them.
    retranslate();
    namenZeigen();
}

void UntereLeiste::retranslate()
{
    // Without texts at hand the labels are left alone; the ParentChange branch in changeEvent
    // tries again.
    const std::optional<L> l = L::tryOf(this);
    if (!l)
        return;
    for (qsizetype i = 0; i < m_knoepfe.size(); ++i)
        m_knoepfe[i]->setText(bereichsName(*l, m_bereiche[i]));
    if (m_profilKnopf && m_profil) {
        const QString text = l->profilWechselTitel() + QStringLiteral(" \u00B7 ") + m_profil->name;
        m_profilKnopf->setToolTip(text);
        m_profilKnopf->setAccessibleName(text);
    }
}

void UntereLeiste::namenZeigen()
{
    // At 599 pixels only the icons show, from 600 on the names below them.
    const Qt::ToolButtonStyle stil = width() >= kNamenAbBreite ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
    for (QToolButton *k : std::as_const(m_knoepfe))
        k->setToolButtonStyle(stil);
}

void UntereLeiste::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    namenZeigen();
}

void UntereLeiste::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        retranslate();
}

} // namespace tolvek
