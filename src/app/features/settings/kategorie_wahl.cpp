#include "features/settings/kategorie_wahl.h"
#include "features/settings/kategorie_haken_modell.h"

#include "core/config/app_theme.h"
#include "core/config/category_order_store.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/kategorien_ansicht.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "l10n/app_localizations.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tolvek {

namespace {


QColor wahlMitDeckkraft(QColor farbe, qreal deckkraft)
{
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

// A tick row: the box at the start, the name, the item count at the end.
class WahlZeile final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {200, KategorieWahl::kZeilenHoehe};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r = option.rect;
        const QColor text = AppAccent::textColor();
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(r, wahlMitDeckkraft(Qt::white, 0.05));
        const qreal mitte = r.center().y();
        const bool an = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        paintHaken(*painter, QRectF(r.left() + 18, mitte - 10, 20, 20), an,
                   AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), wahlMitDeckkraft(text, 0.7));
        qreal rechts = r.right() - 18;
        const QVariant anzahl = index.data(KategorieHakenModell::kAnzahlRolle);
        const QFont klein = textFont(TextStyle::body, option.font);
        if (anzahl.isValid()) {
            const QString zahl = QString::number(anzahl.toInt());
            painter->setFont(klein);
            painter->setPen(wahlMitDeckkraft(text, 0.6));
            const qreal breite = QFontMetricsF(klein).horizontalAdvance(zahl);
            painter->drawText(QRectF(rechts - breite, r.top(), breite, r.height()), Qt::AlignVCenter, zahl);
            rechts -= breite + 16;
        }
        const QFont name = textFont(TextStyle::heading, option.font);
        painter->setFont(name);
        painter->setPen(text);
        const QRectF feld(r.left() + 58, r.top(), std::max<qreal>(0, rechts - r.left() - 58), r.height());
        painter->drawText(feld, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(name).elidedText(index.data().toString(), Qt::ElideRight, feld.width()));
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        if (view && view->hasFocus() && view->currentIndex() == index)
            paintFocusRing(*painter, r.adjusted(2, 2, -2, -2));
        painter->restore();
    }
};

} // namespace


KategorieWahl::KategorieWahl(QString titel, QStringList auswahl, KategorienLader lader,
                             std::function<void(QStringList)> speichern, QWidget *parent)
    : SettingsPage(QStringLiteral("kategorie-wahl"), parent), m_speichern(std::move(speichern)),
      m_gewaehlt(std::move(auswahl)), m_modell(new KategorieHakenModell(this))
{
    setTitle(titel);
    setFocusPolicy(Qt::ClickFocus);

    m_alle = new QPushButton(this);
    m_alle->setObjectName(QStringLiteral("kategorie-wahl-alle"));
    m_alle->setFlat(true);
    connect(m_alle, &QPushButton::clicked, this, [this] { alleKategorien(); });
    barActions()->addWidget(m_alle);

    m_liste = new ZeilenListe(kZeilenHoehe, this);
    m_liste->setObjectName(QStringLiteral("kategorie-wahl-liste"));
    m_liste->setItemDelegate(new WahlZeile(m_liste));
    m_modell->setAngehakt(m_gewaehlt);
    m_liste->setModel(m_modell);
    m_ansicht = new KategorienAnsicht(QStringLiteral("kategorie-wahl"), m_liste, this);
    body()->addWidget(m_ansicht);

    const auto schalte = [this](const QModelIndex &index) {
        if (index.isValid())
            umschalten(index.data(kRowKeyRole).toString(), index.data(Qt::CheckStateRole).toInt() != Qt::Checked);
    };
    connect(m_liste, &ZeilenListe::gedrueckt, this, schalte);
    if (!m_liste->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_liste))
        connect(m_liste, &QListView::clicked, this, schalte);

    retranslate();
    auswahlGeaendert();
    focusWithFirstFrame(m_liste);
    startDetached(laden(std::move(lader)));
}

KategorieWahl::~KategorieWahl() = default;

QList<VodCategory> KategorieWahl::kategorien() const
{
    return m_modell->kategorien();
}

QCoro::Task<> KategorieWahl::laden(KategorienLader lader)
{
    const QPointer<KategorieWahl> self(this);
    ProviderResult<QList<VodCategory>> ergebnis = co_await lader();
    if (!self)
        co_return;
    if (ergebnis.error) {
        m_fehler = kategorienFehlerText(*ergebnis.error);
        retranslate();
        m_ansicht->zeigeFehler();
        co_return;
    }
    QList<VodCategory> kategorien = std::move(ergebnis.value);
    kategorien.removeIf([](const VodCategory &k) { return AdultFilter::isAdultCategory(k); });
    // Both pickers follow the film column's order: the start page lists films and series in one row order.
    m_modell->setKategorien(CategoryOrderStore::instance().applyOrderOnly(QStringLiteral("vod"), kategorien));
    m_ansicht->zeigeListe(this);
}

void KategorieWahl::umschalten(const QString &id, bool an)
{
    if (an && !m_gewaehlt.contains(id))
        m_gewaehlt.append(id);
    else if (!an)
        m_gewaehlt.removeAll(id);
    else
        return;
    auswahlGeaendert();
    m_speichern(m_gewaehlt);
}

void KategorieWahl::alleKategorien()
{
    const bool hatteFokus = m_alle->hasFocus();
    m_gewaehlt.clear();
    auswahlGeaendert();
    m_speichern(m_gewaehlt);
    if (hatteFokus)
        (m_liste->isVisible() ? static_cast<QWidget *>(m_liste) : this)->setFocus(Qt::OtherFocusReason);
}

void KategorieWahl::auswahlGeaendert()
{
    m_alle->setVisible(!m_gewaehlt.isEmpty());
    m_modell->setAngehakt(m_gewaehlt);
}

void KategorieWahl::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void KategorieWahl::retranslate()
{
    const L t = L::of(this);
    m_alle->setText(t.setStartAllCategories());
    m_ansicht->hinweis()->setText(t.setStartCategoriesHint());
    m_ansicht->fehler()->setText(t.setbLoadError(m_fehler));
}

} // namespace tolvek
