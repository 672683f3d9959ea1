/*
 * Holds down the cost of a data change in a list of 50,000 rows. The model counts requests for an
 * index and notes the rows whose text was asked for; the test clears both after the first display,
 * reports a change and checks that the shown rows are read again while the count stays small.
 */
#include "features/shared/zeilen_knopf_liste.h"
#include "support/screen_harness.h"

#include <QAbstractListModel>
#include <QSet>
#include <gtest/gtest.h>

#include <utility>

using namespace tolvek;

namespace {

/// Rows "0" … "n - 1" that count how often the view asks for an index, and note which rows it painted.
class ZaehlModell final : public QAbstractListModel
{
public:
    explicit ZaehlModell(int zeilen) : m_zeilen(zeilen) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_zeilen; }
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override
    {
        // Views call this through a const model, hence the mutable counter.
        ++indexe;
        return QAbstractListModel::index(row, column, parent);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // A request for the display text is taken as the sign of painting; other roles get an
        // empty value and leave no trace.
        gemalt.insert(index.row());
        return QString::number(index.row());
    }
    // The two index() calls here count as well, which hardly matters against a limit of 5,000.
    void aendern(int von, int bis) { emit dataChanged(index(von), index(bis)); }

    mutable int indexe = 0;
    mutable QSet<int> gemalt;

private:
    int m_zeilen;
};

class Liste final : public ZeilenKnopfListe
{
public:
    explicit Liste(QAbstractItemModel *model) : ZeilenKnopfListe({}, false) { modellSetzen(model); }
};

TEST(ZeilenKnopfListe, AChangeOfDataRepaintsItsRowsWithoutLayingOutEveryRowAgain)
{
    constexpr int kZeilen = 50'000;
    test::ScreenHarness h;
    ZaehlModell model(kZeilen);
    auto *liste = new Liste(&model);
    h.show(liste);
    ASSERT_TRUE(model.gemalt.contains(0)) << "the first rows are shown";

    // One row (a star, the preview's mark) and every row (the favourites changed).
    for (const auto &[von, bis] : {std::pair{3, 3}, std::pair{0, kZeilen - 1}}) {
        // The first layout may have looked at many rows, so counting starts anew just before the
        // change. Laying out all rows again would take 50,000 requests or more, ten times the
        // limit.
        model.indexe = 0;
        model.gemalt.clear();
        model.aendern(von, bis);
        h.waitForFrames();
        EXPECT_TRUE(model.gemalt.contains(von)) << von << "–" << bis << ": the changed rows shown are painted again";
        EXPECT_LT(model.indexe, kZeilen / 10) << von << "–" << bis << ": no row outside the view is looked at";
    }
    EXPECT_EQ(liste->currentIndex().row(), 0) << "the current row stays";
}

} // namespace
