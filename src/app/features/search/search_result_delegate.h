#pragma once

#include <QStyledItemDelegate>

namespace tolvek {

class PlakatAbruf;
class SearchResultModel;

/// Paints the lines of the search results: an area's header with its icon, a hit as a card (48 × 64 thumbnail, or
/// the area's icon on a dark box, the title on at most two lines, "<area>  ·  <subtitle>" below), the more-hits
/// and failure lines, and the line of the areas still searching. Texts are painted as plain text.
class SearchResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kTrefferHoehe = 84;
    static constexpr int kBildBreite = 48;
    static constexpr int kBildHoehe = 64;
    static constexpr int kDecodeBreite = 96;
    static constexpr int kEndRaum = 24;

    SearchResultDelegate(const SearchResultModel &model, PlakatAbruf &plakate, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QSize zeilenGroesse(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void trefferMalen(QPainter &painter, const QStyleOptionViewItem &option, int row) const;

    const SearchResultModel &m_model;
    PlakatAbruf &m_plakate;
};

} // namespace tolvek
