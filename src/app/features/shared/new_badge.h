#pragma once

#include <QWidget>

class QPainter;

namespace tolvek {

/// Marks an item as new: a small rounded label with a warm gradient and a soft shadow. The lists put the compact
/// form after an item's title, the poster tiles the normal form into their top-left corner.
class NewBadge : public QWidget
{
    Q_OBJECT
public:
    /// Room around the label for its shadow (blur 4, one pixel down): the label's box starts this far in.
    static constexpr int kSchattenRand = 5;

    explicit NewBadge(bool compact, QWidget *parent = nullptr);

    /// The label's font: the given one at the form's size, heaviest weight, a little letter spacing.
    static QFont schrift(const QFont &basis, bool compact);
    /// The label's box for `text` (without the shadow).
    static QSizeF groesse(const QFont &basis, bool compact, const QString &text);
    /// Paints the label with its shadow, the label's box at `linksOben`; delegates of long lists call it too.
    static void malen(QPainter &painter, QPointF linksOben, bool compact, const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_compact;
    QString m_text;
};

} // namespace tolvek
