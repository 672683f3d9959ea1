#include "features/shared/zeilen_knopf_liste.h"

#include "features/shared/focus_traversal.h"
#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace tolvek {

namespace {

bool istOk(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_Space;
}

} // namespace

/// A button of the current row as a focus stop of its own; the delegate draws it and its ring.
class ZeilenKnopfListe::Stopp : public QWidget
{
public:
    Stopp(ZeilenKnopfListe *list, int nummer) : QWidget(list->viewport()), m_list(list), m_nummer(nummer)
    {
        setObjectName(list->m_arten[nummer - 1].name);
        setFocusPolicy(Qt::StrongFocus);
        // Only the row's arrow-right lands here, never the arrow-key search of the groups around.
        setSkipTraversal(this);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (istOk(key)) {
            if (!event->isAutoRepeat())
                m_list->druecke(m_nummer);
        } else if (key == m_list->zurueckTaste()) {
            if (m_nummer > 1)
                m_list->knopf(m_nummer - 1)->setFocus(Qt::OtherFocusReason);
            else
                m_list->setFocus(Qt::OtherFocusReason);
        } else if (key == m_list->vorTaste()) {
            if (m_nummer < m_list->m_knoepfe.size())
                m_list->knopf(m_nummer + 1)->setFocus(Qt::OtherFocusReason);
            else
                m_list->weiter();
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Up and down move between rows, as from the row itself.
            m_list->setFocus(Qt::OtherFocusReason);
            QKeyEvent weiter(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat());
            QCoreApplication::sendEvent(m_list, &weiter);
        } else {
            event->ignore();
            return;
        }
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()))
            m_list->druecke(m_nummer);
    }
    void focusInEvent(QFocusEvent *) override { m_list->fokus(m_nummer, true); }
    void focusOutEvent(QFocusEvent *) override { m_list->fokus(m_nummer, false); }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip || event->type() == QEvent::LanguageChange) {
            if (const std::optional<L> texte = L::tryOf(this))
                setToolTip(m_list->m_arten[m_nummer - 1].tipp(*texte));
        }
        return QWidget::event(event);
    }

private:
    ZeilenKnopfListe *m_list;
    int m_nummer;
};

ZeilenKnopfListe::ZeilenKnopfListe(QList<Knopf> knoepfe, bool gespiegelt, QWidget *parent)
    : QListView(parent), m_arten(std::move(knoepfe)), m_gespiegelt(gespiegelt)
{
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // Before the model: setting it already reports a current row.
    for (int nummer = 1; nummer <= m_arten.size(); ++nummer) {
        auto *stopp = new Stopp(this, nummer);
        stopp->hide();
        m_knoepfe << stopp;
    }
}

ZeilenKnopfListe::~ZeilenKnopfListe()
{
    // Before the list is half gone: a button that hands the focus on to another calls back into the list.
    const QList<Stopp *> knoepfe = std::exchange(m_knoepfe, {});
    qDeleteAll(knoepfe);
}

QWidget *ZeilenKnopfListe::knopf(int nummer) const
{
    return nummer >= 1 && nummer <= m_knoepfe.size() ? m_knoepfe[nummer - 1] : nullptr;
}

void ZeilenKnopfListe::modellSetzen(QAbstractItemModel *model)
{
    setModel(model);
    // The remote's OK on the focused list (the application's OK rule) chooses the current row.
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { emit gewaehlt(index.row()); });
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        if (model->rowCount() > 0 && !currentIndex().isValid())
            setCurrentIndex(model->index(0, 0));
        knoepfeSetzen();
    });
}

bool ZeilenKnopfListe::rechterRand()
{
    return zumKnopf();
}

bool ZeilenKnopfListe::zumKnopf()
{
    if (m_knoepfe.isEmpty() || !currentIndex().isValid())
        return false;
    knoepfeSetzen();
    m_knoepfe.front()->setFocus(Qt::OtherFocusReason);
    return true;
}

void ZeilenKnopfListe::knopfGedrueckt(int, int) {}

void ZeilenKnopfListe::knopfFokusZeigen(int, int) {}

void ZeilenKnopfListe::weiter() const
{
    if (m_weiter)
        m_weiter();
}

int ZeilenKnopfListe::vorTaste() const
{
    return m_gespiegelt && layoutDirection() == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
}

int ZeilenKnopfListe::zurueckTaste() const
{
    return vorTaste() == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
}

void ZeilenKnopfListe::druecke(int nummer)
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        knopfGedrueckt(nummer, current.row());
}

void ZeilenKnopfListe::fokus(int nummer, bool an)
{
    knopfFokusZeigen(currentIndex().isValid() ? currentIndex().row() : -1, an ? nummer : 0);
    viewport()->update();
}

void ZeilenKnopfListe::knoepfeSetzen()
{
    if (m_knoepfe.isEmpty())
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        if (std::any_of(m_knoepfe.cbegin(), m_knoepfe.cend(), [](const Stopp *k) { return k->hasFocus(); }))
            setFocus(Qt::OtherFocusReason);
        for (Stopp *stopp : std::as_const(m_knoepfe))
            stopp->hide();
        return;
    }
    const QRect zeile = visualRect(current);
    for (qsizetype i = 0; i < m_knoepfe.size(); ++i)
        m_knoepfe[i]->setGeometry(m_arten[i].rect(zeile, layoutDirection()));
    for (Stopp *stopp : std::as_const(m_knoepfe))
        stopp->show();
}

void ZeilenKnopfListe::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == vorTaste() && rechterRand()) {
        event->accept();
        return;
    }
    // Sideways keys belong to the screen: what lies beside the list is reached that way.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void ZeilenKnopfListe::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    const QPoint punkt = event->position().toPoint();
    for (int nummer = 1; nummer <= m_arten.size(); ++nummer) {
        if (m_arten[nummer - 1].rect(visualRect(index), layoutDirection()).contains(punkt)) {
            knopfGedrueckt(nummer, index.row());
            return;
        }
    }
    emit gewaehlt(index.row());
}

void ZeilenKnopfListe::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    knoepfeSetzen();
}

void ZeilenKnopfListe::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Past the list view on purpose: it lays out every row again at the next paint for any change of data, and the
    // item view measures every changed row to know what to repaint. For a list of a million channels either costs
    // more than a frame each time a star, the favourites or the preview's mark change; only the rows in view matter.
    const QModelIndex oben = indexAt(QPoint(0, 0));
    if (!oben.isValid() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    const QModelIndex unten = indexAt(QPoint(0, viewport()->height() - 1));
    const int erste = std::max(topLeft.row(), oben.row());
    const int letzte = std::min(bottomRight.row(), unten.isValid() ? unten.row() : model()->rowCount(rootIndex()) - 1);
    if (erste > letzte)
        return;
    QAbstractItemView::dataChanged(topLeft.siblingAtRow(erste), bottomRight.siblingAtRow(letzte), roles);
}

void ZeilenKnopfListe::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    knoepfeSetzen();
}

void ZeilenKnopfListe::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    knoepfeSetzen();
}

} // namespace tolvek
