#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tolvek {

/// A turning progress ring for a wait of unknown length, in white, `strich` pixels thick; it turns only while it
/// is visible, once a second in `kSchritte` steps.
class LadeRing : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGroesse = 48;
    static constexpr qreal kStrich = 4;
    static constexpr int kSchritte = 12;

    explicit LadeRing(QWidget *parent = nullptr, qreal strich = kStrich);

    QSize sizeHint() const override { return {kGroesse, kGroesse}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_drehung;
    qreal m_strich;
    int m_schritt = 0;
};

} // namespace tolvek
