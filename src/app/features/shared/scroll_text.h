#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace tolvek {

class GemessenerText;

/// A block of text of limited height that the remote control scrolls with up and down. Only while the text is
/// taller than the limit is it a focus stop (with a frame in the theme's primary colour while focused); at either
/// end, and for every other key, the key goes on to the surrounding traversal.
class ScrollText : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSchrittMs = 180;
    /// Free room right of the text for the scroll bar's thumb.
    static constexpr int kDaumenRaum = 12;
    /// Border and padding of the focus frame, on every side.
    static constexpr int kRahmen = 2;

    ScrollText(const QString &text, qreal maxHoehe, QWidget *parent = nullptr);

    QString text() const;
    /// A different text is checked for overflow after the next frame.
    void setText(const QString &text);
    /// The text is taller than the limit.
    bool ueberlaeuft() const { return m_ueberlauf; }
    /// The scrolling area (its vertical scroll bar holds the position).
    QScrollArea *bereich() const { return m_bereich; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void anordnen();
    void pruefen();
    bool taste(const QKeyEvent &event);
    qreal schritt() const { return 0.8 * m_maxHoehe; }
    int rahmenBreite() const;

    QScrollArea *m_bereich;
    GemessenerText *m_label;
    QVariantAnimation *m_animation;
    qreal m_maxHoehe;
    bool m_ueberlauf = false;
    bool m_gezeigt = false;
};

} // namespace tolvek
