#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace tolvek {

/// A QR code of `groesse` logical pixels on a white square that leaves `rand` pixels of white around it, with
/// rounded corners; drawn at the screen's device pixels, so that it stays sharp on a scaled television.
class QrFeld : public QWidget
{
public:
    static constexpr qreal kEcke = 12;

    QrFeld(QString text, int groesse, int rand, QWidget *parent = nullptr);

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_groesse;
    int m_rand;
    QImage m_bild;
};

} // namespace tolvek
