/*
 * Small helpers that give the recordings pages their scrolling columns and empty a column for a
 * rebuild while its layout stays in place.
 */
#include "features/recordings/recordings_layout.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvek {

QVBoxLayout *spalteIn(QWidget *w, int abstand)
{
    auto *lage = new QVBoxLayout(w);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(abstand);
    return lage;
}

QScrollArea *rollFlaeche(QWidget *inhalt, QWidget *parent)
{
    auto *flaeche = new QScrollArea(parent);
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flaeche->setFocusPolicy(Qt::NoFocus);
    flaeche->setWidget(inhalt);
    return flaeche;
}

void kinderLeeren(QWidget *w)
{
    // Deletion is immediate, so a child must not trigger this from inside its own signal.
    for (QWidget *kind : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete kind;
}

} // namespace tolvek
