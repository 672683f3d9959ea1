#include "features/settings/kids_categories_screen.h"
#include "features/settings/kategorie_haken_modell.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/category_order_store.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/kategorien_ansicht.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/symbol_icon.h"
#include "l10n/app_localizations.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tolvek {

namespace {


QColor kidsGedimmt(QColor farbe, qreal deckkraft)
{
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

// A compact tick row: the box, the name, the item count at the end. The focus ring comes from the base.
class KidsHakenZeile final : public FocusRingDelegate
{
public:
    using FocusRingDelegate::FocusRingDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {200, KidsCategoriesScreen::kZeilenHoehe};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        FocusRingDelegate::paint(painter, option, index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r = option.rect;
        const QColor text = AppAccent::textColor();
        const qreal mitte = r.center().y();
        const bool an = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        paintHaken(*painter, QRectF(r.left() + 16, mitte - 10, 20, 20), an,
                   AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), kidsGedimmt(text, 0.7));
        qreal rechts = r.right() - 16;
        const QVariant anzahl = index.data(KategorieHakenModell::kAnzahlRolle);
        const QFont klein = textFont(TextStyle::caption, option.font);
        if (anzahl.isValid()) {
            const QString zahl = QString::number(anzahl.toInt());
            painter->setFont(klein);
            painter->setPen(kidsGedimmt(text, 0.6));
            const qreal breite = QFontMetricsF(klein).horizontalAdvance(zahl);
            painter->drawText(QRectF(rechts - breite, r.top(), breite, r.height()), Qt::AlignVCenter, zahl);
            rechts -= breite + 16;
        }
        const QFont name = textFont(TextStyle::body, option.font);
        painter->setFont(name);
        painter->setPen(text);
        const QRectF feld(r.left() + 52, r.top(), std::max<qreal>(0, rechts - r.left() - 52), r.height());
        painter->drawText(feld, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(name).elidedText(index.data().toString(), Qt::ElideRight, feld.width()));
        painter->restore();
    }

protected:
    // The row's content is drawn above; the base only lays the hover and the ring.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        FocusRingDelegate::initStyleOption(option, index);
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        option->state &= ~QStyle::State_Selected;
    }
};

} // namespace


KidsCategoriesScreen::KidsCategoriesScreen(std::shared_ptr<Profile> profile, QString section, QString title,
                                           KategorienLader loader, QWidget *parent)
    : SettingsPage(QStringLiteral("kids-categories"), parent), m_section(std::move(section)), m_title(std::move(title)),
      m_modell(new KategorieHakenModell(this))
{
    if (profile) {
        m_profileId = profile->id;
        m_profileName = profile->name;
    }
    setFocusPolicy(Qt::ClickFocus);

    m_liste = new ZeilenListe(kZeilenHoehe, this);
    m_liste->setObjectName(QStringLiteral("kids-categories-list"));
    m_liste->setItemDelegate(new KidsHakenZeile(m_liste));
    m_liste->setModel(m_modell);
    m_ansicht = new KategorienAnsicht(QStringLiteral("kids-categories"), m_liste, this);
    body()->addWidget(m_ansicht);

    m_vorschlag = new QPushButton(this);
    m_vorschlag->setObjectName(QStringLiteral("kids-categories-suggest"));
    m_vorschlag->setFlat(true);
    m_vorschlag->setIconSize({20, 20});
    setSymbol(m_vorschlag, MaterialSymbol::autoAwesome);
    connect(m_vorschlag, &QPushButton::clicked, this, [this] { applySuggestions(m_modell->kategorien()); });
    m_ansicht->unterDenHinweis(new FocusRing(m_vorschlag));

    const auto schalte = [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        const QString id = index.data(kRowKeyRole).toString();
        toggle(id, !erlaubt().contains(id));
    };
    connect(m_liste, &ZeilenListe::gedrueckt, this, schalte);
    if (!m_liste->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_liste))
        connect(m_liste, &QListView::clicked, this, schalte);

    retranslate();
    focusWithFirstFrame(m_liste);
    startDetached(laden(std::move(loader)));
}

KidsCategoriesScreen::~KidsCategoriesScreen()
{
    // What the kids profile may see changed: the catalogue and every list apply the new filter.
    if (m_geaendert) {
        AppSettings &settings = AppSettings::instance();
        settings.revision.set(settings.revision.value() + 1);
    }
}

bool KidsCategoriesScreen::kindgerecht(const QString &name)
{
    static const QRegularExpression kVorschlag(
        QStringLiteral("(kids|kinder|family|familie|animation|cartoon|zeichentrick|junior|disney|nick)"),
        QRegularExpression::CaseInsensitiveOption);
    return kVorschlag.match(name).hasMatch();
}

QList<VodCategory> KidsCategoriesScreen::shown() const
{
    return m_modell->kategorien();
}

QCoro::Task<> KidsCategoriesScreen::laden(KategorienLader loader)
{
    const QPointer<KidsCategoriesScreen> self(this);
    ProviderResult<QList<VodCategory>> ergebnis = co_await loader();
    if (!self)
        co_return;
    if (ergebnis.error) {
        m_fehler = kategorienFehlerText(*ergebnis.error);
        retranslate();
        m_ansicht->zeigeFehler();
        co_return;
    }
    // In the order the active profile gave its own lists, whichever profile is edited here.
    QList<VodCategory> kategorien = CategoryOrderStore::instance().applyOrderOnly(m_section, ergebnis.value);
    kategorien.removeIf([](const VodCategory &k) { return AdultFilter::isAdultCategory(k); });
    m_modell->setKategorien(std::move(kategorien));
    m_modell->setAngehakt(erlaubt());
    m_ansicht->zeigeListe(this);
}

QStringList KidsCategoriesScreen::erlaubt() const
{
    const std::shared_ptr<Profile> profil = ProfileManager::instance().liveProfile(m_profileId);
    const QStringList *liste = profil ? profil->allowed.find(m_section) : nullptr;
    return liste ? *liste : QStringList();
}

void KidsCategoriesScreen::toggle(const QString &id, bool on)
{
    schreiben([&id, on](QStringList &liste) {
        if (!on)
            liste.removeAll(id);
        else if (!liste.contains(id))
            liste.append(id);
    });
}

void KidsCategoriesScreen::applySuggestions(const QList<VodCategory> &shown)
{
    schreiben([&shown](QStringList &liste) {
        for (const VodCategory &k : shown)
            if (kindgerecht(k.name) && !k.adult && !AdultFilter::isAdultName(k.name) && !liste.contains(k.id))
                liste.append(k.id);
    });
}

void KidsCategoriesScreen::schreiben(const std::function<void(QStringList &liste)> &aendern)
{
    const std::shared_ptr<Profile> profil = ProfileManager::instance().liveProfile(m_profileId);
    if (!profil)
        return;
    QStringList liste = erlaubt();
    aendern(liste);
    profil->allowed.insert(m_section, liste);
    m_geaendert = true;
    m_modell->setAngehakt(liste);
    // Named as the changed profile, so that the list is stamped and reaches the other devices like any edit.
    startDetached([](std::shared_ptr<Profile> geaendert) -> QCoro::Task<> {
        co_await ProfileManager::instance().saveProfiles(std::move(geaendert));
    }(profil));
}

void KidsCategoriesScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void KidsCategoriesScreen::retranslate()
{
    const L t = L::of(this);
    setTitle(m_profileName + QStringLiteral(": ") + m_title);
    m_ansicht->hinweis()->setText(t.setbKidsCategoriesHint());
    m_ansicht->fehler()->setText(t.setbLoadError(m_fehler));
    m_vorschlag->setText(t.setbKidsSuggestCategories());
}

} // namespace tolvek
