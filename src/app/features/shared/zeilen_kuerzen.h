#pragma once

#include "features/shared/text_label.h"

#include <QString>

class QFont;

namespace tolvek {

/// At most `anzahl` lines of `text` wrapped into `breite`, line breaks of the text kept; a longer text ends its
/// last line with an ellipsis.
QString hoechstensZeilen(const QString &text, const QFont &schrift, int breite, int anzahl);

/// The height the lines of `text`, broken at its line breaks, take as a painter lays them out in `schrift`. Each line
/// after the first starts on a whole pixel, so the block is taller than the lines times the font's height; a text
/// drawn into that smaller rectangle loses the bottom of its last line.
qreal zeilenHoehe(const QString &text, const QFont &schrift);

/// One line of `text` in `width`: `font` (sized in pixels) shrinks until the text fits, but not below the share
/// `smallest` of its size; what still does not fit is cut with an ellipsis. `font` is left at the size it takes.
QString shrinkOrElide(const QString &text, QFont &font, int width, double smallest);

/// A plain-text label that shows at most a number of lines of its text at its current width.
class ZeilenLabel : public TextLabel
{
    Q_OBJECT
public:
    ZeilenLabel(QString text, int anzahl, QWidget *parent = nullptr);

    /// The whole text, before cutting.
    const QString &vollText() const { return m_voll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void kuerzen();

    QString m_voll;
    int m_anzahl;
};

} // namespace tolvek
