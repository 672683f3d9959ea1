#include "core/utils/in_stuecken.h"

#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace tolvek {

void inStuecken(qsizetype anzahl, qsizetype groesse, const std::function<void(qsizetype ab, qsizetype bis)> &stueck)
{
    if (anzahl <= groesse) {
        if (anzahl > 0)
            stueck(0, anzahl);
        return;
    }
    QList<qsizetype> anfaenge;
    for (qsizetype ab = 0; ab < anzahl; ab += groesse)
        anfaenge.append(ab);
    QtConcurrent::blockingMap(anfaenge, [&](qsizetype ab) { stueck(ab, std::min(anzahl, ab + groesse)); });
}

} // namespace tolvek
