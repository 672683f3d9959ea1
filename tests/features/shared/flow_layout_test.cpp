#include "features/shared/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Five boxes of 100 x 50 with 10 between them in a width of 340: three fit into a row, each row centred.
TEST(FlowLayout, WrapsItemsIntoCentredRowsAndMirrorsRightToLeft)
{
    const struct
    {
        Qt::LayoutDirection richtung;
        QList<QPoint> orte;
    } faelle[] = {
        {Qt::LeftToRight, {{10, 0}, {120, 0}, {230, 0}, {65, 60}, {175, 60}}},
        {Qt::RightToLeft, {{230, 0}, {120, 0}, {10, 0}, {175, 60}, {65, 60}}},
    };
    for (const auto &f : faelle) {
        QWidget flaeche;
        flaeche.setLayoutDirection(f.richtung);
        auto *layout = new FlowLayout(&flaeche, 10);
        QList<QWidget *> kaesten;
        for (int i = 0; i < 6; ++i) {
            auto *kasten = new QWidget(&flaeche);
            kasten->setFixedSize(100, 50);
            layout->addWidget(kasten);
            kaesten << kasten;
        }
        flaeche.resize(340, 110);
        flaeche.show();
        kaesten[2]->hide(); // a hidden item takes no room
        kaesten.removeAt(2);
        EXPECT_EQ(layout->heightForWidth(340), 110);
        EXPECT_EQ(layout->heightForWidth(1000), 50) << "all in one row";
        layout->setGeometry(QRect(0, 0, 340, 110));
        for (int i = 0; i < kaesten.size(); ++i)
            EXPECT_EQ(kaesten[i]->pos(), f.orte[i]) << i;
    }
}

} // namespace
