#include "features/shared/zeilen_kuerzen.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

namespace tolvek {

QString hoechstensZeilen(const QString &text, const QFont &schrift, int breite, int zeilen)
{
    QTextLayout satz(text, schrift);
    satz.beginLayout();
    QStringList fertig;
    for (QTextLine zeile = satz.createLine(); zeile.isValid() && fertig.size() < zeilen; zeile = satz.createLine()) {
        zeile.setLineWidth(breite);
        const QString rest = text.mid(zeile.textStart());
        fertig.append(fertig.size() == zeilen - 1
                          ? QFontMetrics(schrift).elidedText(rest.trimmed(), Qt::ElideRight, breite)
                          : text.mid(zeile.textStart(), zeile.textLength()).trimmed());
    }
    satz.endLayout();
    return fertig.join(QLatin1Char('\n'));
}

} // namespace tolvek
