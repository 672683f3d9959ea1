#pragma once

#include <QMargins>
#include <QWidget>

namespace tolvek {

/// Draws the player's subtitles over the whole picture: white 32-pixel text with a line height of 1.4 on a
/// translucent black background, centred at the bottom. Pointer input passes through. With `imBildRand` the
/// fixed margins grow by the insets of the surrounding picture border where the overlay covers it.
class UntertitelRahmen : public QWidget
{
    Q_OBJECT
public:
    static constexpr QMargins kRand{16, 0, 16, 24};
    static constexpr int kSchriftPx = 32;
    static constexpr double kZeilenHoehe = 1.4;
    static constexpr QRgb kHintergrund = 0xAA000000;

    explicit UntertitelRahmen(bool imBildRand, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    /// The margins in force: the fixed ones plus the border's insets when they apply.
    QMargins abstaende() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins randEinsaetze() const;

    bool m_imBildRand;
    QString m_text;
};

} // namespace tolvek
