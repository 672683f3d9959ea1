/*
 * Fits text into limited room by shrinking its font, wrapping it into a fixed number of lines or
 * cutting it with an ellipsis, and measures the height of text with line breaks. The label keeps
 * its whole text apart from the shortened one it shows and works out the lines again after a
 * resize or a font change, so a label that grows wider regains its words.
 */
#include "features/shared/zeilen_kuerzen.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

QString shrinkOrElide(const QString &text, QFont &font, int width, double smallest)
{
    const int full = font.pixelSize();
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    // A font sized in points reports -1 here and is only cut, not shrunk. With 20 pixels, a share
    // of 0.5 and text 200 wide, a width of 150 gives 15; a width of 60 would give 6 but stops at
    // 10 and is then elided.
    if (full > 0 && natural > width)
        font.setPixelSize(std::max(full * std::max(width, 0) / natural, int(std::ceil(full * smallest))));
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

QString hoechstensZeilen(const QString &text, const QFont &schrift, int breite, int anzahl)
{
    QString satzText = text;
    // QTextLayout breaks at the line separator but not at a newline; one character replaces one.
    satzText.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout satz(satzText, schrift);
    satz.beginLayout();
    QStringList zeilen;
    for (QTextLine zeile = satz.createLine(); zeile.isValid() && zeilen.size() < anzahl; zeile = satz.createLine()) {
        zeile.setLineWidth(breite);
        if (zeilen.size() + 1 < anzahl) {
            zeilen.append(satzText.mid(zeile.textStart(), zeile.textLength()).trimmed());
            continue;
        }
        // The last line takes all that is left, on one line, shortened to fit.
        QString rest = satzText.mid(zeile.textStart()).trimmed();
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        zeilen.append(QFontMetrics(schrift).elidedText(rest, Qt::ElideRight, breite));
    }
    satz.endLayout();
    return zeilen.join(QLatin1Char('\n'));
}

qreal zeilenHoehe(const QString &text, const QFont &schrift)
{
    constexpr qreal kOffen = 1 << 20;
    return QFontMetricsF(schrift)
        .boundingRect(QRectF(0, 0, kOffen, kOffen), Qt::AlignLeft | Qt::AlignTop, text)
        .height();
}

ZeilenLabel::ZeilenLabel(QString text, int anzahl, QWidget *parent)
    : TextLabel(parent), m_voll(std::move(text)), m_anzahl(anzahl)
{
    setTextFormat(Qt::PlainText);
    // The width comes from the layout; the height follows the lines shown.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    kuerzen();
}

void ZeilenLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    kuerzen();
}

void ZeilenLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        kuerzen();
}

void ZeilenLabel::kuerzen()
{
    // Until a layout has given the label its width, only the text's own line breaks count.
    const int breite = testAttribute(Qt::WA_Resized) ? contentsRect().width() : 0;
    const QString gezeigt = hoechstensZeilen(m_voll, font(), breite > 0 ? breite : 1 << 20, m_anzahl);
    // A new text can change the label's height and bring another resize; equal lines end that.
    if (gezeigt != text())
        setText(gezeigt);
}

} // namespace tolvek
