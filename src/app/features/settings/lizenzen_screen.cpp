#include "features/settings/lizenzen_screen.h"

#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/config/fremde_lizenzen.h"
#include "features/shared/after_frame.h"
#include "features/shared/lade_ring.h"
#include "features/shared/pointer_focus.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/scroll_text.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_scope.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvek {

LizenzenScreen::LizenzenScreen(QWidget *parent)
    : SettingsPage(QStringLiteral("lizenzen"), parent), m_ring(new LadeRing(this)), m_kopf(new QWidget(this))
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    // In a focus scope the page's scroll area leaves the arrows to the blocks and the page's traversal.
    auto *bereich = new TvFocusScope(this);
    auto *huelle = new QVBoxLayout(bereich);
    huelle->setContentsMargins(0, 0, 0, 0);
    huelle->addWidget(scrollingColumn(spalte));
    body()->addWidget(bereich);
    m_spalte = spalte;
    m_spalte->setSpacing(0);

    auto *kopf = new QVBoxLayout(m_kopf);
    kopf->setContentsMargins(0, 4, 0, 12);
    kopf->setSpacing(2);
    QLabel *name = textLabel({}, QStringLiteral("lizenzen-name"), TextStyle::heading, m_kopf);
    QFont fett = name->font();
    fett.setBold(true);
    name->setFont(fett);
    kopf->addWidget(name);
    kopf->addWidget(textLabel({}, QStringLiteral("lizenzen-version"), TextStyle::body, m_kopf));
    m_spalte->addWidget(m_kopf);
    m_spalte->addWidget(m_ring, 0, Qt::AlignHCenter);

    // The first visit asks the media engine about its libraries, which takes a moment: the ring shows until then.
    afterFrame(this, [this] { fuellen(); });
    // A block that takes the focus from keys or the remote is shown from its heading on.
    PointerFocus::install();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *jetzt) {
        if (auto *block = qobject_cast<ScrollText *>(jetzt); block && isAncestorOf(block) && !PointerFocus::gave(block))
            scrollIntoView(block->parentWidget(), 0);
    });
    retranslate();
}

QString LizenzenScreen::anwendungsName(const L &t)
{
    return Branding::kProductName + QStringLiteral(" \u00B7 ") + t.produktTagline();
}

void LizenzenScreen::fuellen()
{
    const std::optional<L> t = L::tryOf(this);
    if (!t)
        return;
    m_eintraege = FremdeLizenzen::alle(*t);
    naechsterBlock();
}

// One notice per frame: the licence texts run to hundreds of kilobytes, and laying them all out at once would hold
// the page for seconds; so the first notices can be read while the others are still being set.
void LizenzenScreen::naechsterBlock()
{
    if (m_naechster >= m_eintraege.size()) {
        m_ring->hide();
        if (!m_fokusGesetzt)
            focusWithFirstFrame(this);
        return;
    }
    const LizenzEintrag &eintrag = m_eintraege.at(m_naechster);
    auto *teil = new QWidget(this);
    teil->setObjectName(QStringLiteral("lizenz-%1").arg(m_naechster));
    auto *spalte = new QVBoxLayout(teil);
    spalte->setContentsMargins(0, 12, 0, 12);
    spalte->setSpacing(6);
    QLabel *pakete =
        textLabel(eintrag.pakete.join(QStringLiteral(", ")), QStringLiteral("lizenz-pakete"), TextStyle::heading, teil);
    QFont fett = pakete->font();
    fett.setBold(true);
    pakete->setFont(fett);
    spalte->addWidget(pakete);
    auto *text = new ScrollText(eintrag.text, kBlockHoehe, teil);
    text->setObjectName(QStringLiteral("lizenz-text-%1").arg(m_naechster));
    text->setFont(textFont(TextStyle::body, text->font()));
    spalte->addWidget(text);
    m_spalte->insertWidget(m_spalte->indexOf(m_ring), teil);
    // Shown now, so that the block has checked its height when the step below runs.
    teil->show();
    ++m_naechster;
    const QPointer<ScrollText> block(text);
    afterFrame(this, [this, block] {
        // The first notice long enough to scroll takes the focus; short ones are read as the page passes them.
        if (!m_fokusGesetzt && block && block->ueberlaeuft()) {
            m_fokusGesetzt = true;
            block->setFocus(Qt::OtherFocusReason);
        }
        naechsterBlock();
    });
}

void LizenzenScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void LizenzenScreen::retranslate()
{
    const std::optional<L> l = L::tryOf(this);
    if (!l)
        return;
    setTitle(l->setOssLicenses());
    m_kopf->findChild<QLabel *>(QStringLiteral("lizenzen-name"))->setText(anwendungsName(*l));
    m_kopf->findChild<QLabel *>(QStringLiteral("lizenzen-version"))
        ->setText(l->shVersion(QStringLiteral(TOLVEK_VERSION)));
}

} // namespace tolvek
