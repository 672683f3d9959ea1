#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tolvek {

/// A turning progress ring for a wait of unknown length, in white; it turns only while it is visible.
class LadeRing : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGroesse = 48;

    explicit LadeRing(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {kGroesse, kGroesse}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_drehung;
};

} // namespace tolvek
