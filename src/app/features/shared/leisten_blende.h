#pragma once

#include <QObject>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QWidget;

namespace tolvek {

/// Fades a bar over a video in and out. Input stops at once when it hides, only the picture fades: clicks go
/// through to what lies below, and its controls, disabled, can be neither pressed nor focused. Never put it on a
/// widget that holds the video view (an opacity effect breaks the video's drawing).
class LeistenBlende : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 250;

    /// Fades `leiste` as a whole, or only `steuerung` for input where given (the rest of the bar stays enabled).
    explicit LeistenBlende(QWidget *leiste, QWidget *steuerung = nullptr);

    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    /// The bar's opacity now.
    qreal deckkraft() const;

private:
    QWidget *m_leiste;
    QWidget *m_steuerung;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
    bool m_shown = true;
};

} // namespace tolvek
