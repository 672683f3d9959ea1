/*
 * Lets widgets find the picture border that a frame around them applies. A frame publishes an
 * observable as its named direct child; lookups climb the parent chain to the nearest one, and its
 * margins then tell a full-screen element how far it may reach outwards.
 */
#include "core/config/bild_rand_info.h"

#include <QWidget>

#include <cmath>

namespace tolvek {

namespace {

const QString kObjektName = QStringLiteral("bildRandInfo");

bool nah(qreal a, qreal b)
{
    return std::abs(a - b) < 0.5;
}

} // namespace

QSizeF BildRandInfo::schirm() const
{
    return innenGroesse.grownBy(abstaende);
}

QMarginsF BildRandInfo::ueberstand(const SizeConstraints &constraints) const
{
    if (abstaende.isNull() || !liegtFestAuf(constraints, schirm()))
        return {};
    return abstaende;
}

bool BildRandInfo::liegtFestAuf(const SizeConstraints &constraints, const QSizeF &size)
{
    // A minimum above the maximum also counts as fixed, and the maximum is then the size compared.
    const bool fest =
        constraints.min.width() >= constraints.max.width() && constraints.min.height() >= constraints.max.height();
    return fest && nah(constraints.max.width(), size.width()) && nah(constraints.max.height(), size.height());
}

const Observable<BildRandInfo> *BildRandInfo::maybeOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // Searching direct children only keeps a frame deeper inside an ancestor from being taken
        // for one around the widget.
        const auto *info = w->findChild<ObservableSignal *>(kObjektName, Qt::FindDirectChildrenOnly);
        if (const auto *observable = dynamic_cast<const Observable<BildRandInfo> *>(info))
            return observable;
    }
    return nullptr;
}

QSizeF BildRandInfo::schirmVon(const QWidget *widget)
{
    if (const Observable<BildRandInfo> *info = maybeOf(widget))
        return info->value().schirm();
    return widget ? QSizeF(widget->window()->size()) : QSizeF();
}

Observable<BildRandInfo> *BildRandInfo::bereitstellen(QWidget *frame)
{
    auto *info = new Observable<BildRandInfo>;
    info->setObjectName(kObjektName);
    info->setParent(frame);
    return info;
}

} // namespace tolvek
