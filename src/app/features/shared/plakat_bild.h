#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace tolvek {

class PlakatLader;

/// How a `PlakatBild` shows its picture.
struct PlakatOptionen
{
    /// How the picture fills its box: fill, contain or cover; absent: contain.
    std::optional<Qt::AspectRatioMode> fit = std::nullopt;
    /// A fixed size of the box; absent sides follow the layout.
    std::optional<qreal> breite = std::nullopt;
    std::optional<qreal> hoehe = std::nullopt;
    /// Makes what is shown instead of a picture that cannot be had.
    std::function<QWidget *(QWidget *parent)> fehler = {};
};

/// A poster, cover or logo from an address, decoded at the width the caller chooses (times the screen's pixel
/// density) and kept decoded in the shared memory cache. Shows nothing while it loads; when loading or decoding
/// fails it shows what the error builder makes, or nothing, and does not try again.
class PlakatBild : public QWidget
{
    Q_OBJECT
public:
    enum class Stand { laedt, gezeigt, fehlgeschlagen };

    PlakatBild(const QString &adresse, int decodeBreite, PlakatOptionen optionen = {}, QWidget *parent = nullptr);
    PlakatBild(const QString &adresse, int decodeBreite, PlakatOptionen optionen, QWidget *parent, PlakatLader &lader);
    ~PlakatBild() override;

    Stand stand() const { return m_stand; }
    /// What the error builder made, once loading failed.
    QWidget *fehlerAnsicht() const { return m_fehlerAnsicht; }

    /// The width in device pixels a picture meant for `decodeBreite` logical pixels is decoded at.
    static int pixelBreite(int decodeBreite, qreal pixelDichte);
    /// Draws `bild` centred in `box` in the given fit, smoothly scaled and clipped to the box.
    static void malen(QPainter &painter, const QRectF &box, const QImage &bild,
                      Qt::AspectRatioMode fit = Qt::KeepAspectRatio);

signals:
    void standChanged(tolvek::PlakatBild::Stand stand);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> laden(QString adresse, int pixelBreite);
    void fehlgeschlagen();
    void zeigen(QImage bild);

    PlakatLader &m_lader;
    PlakatOptionen m_optionen;
    QString m_schluessel;
    std::optional<quint64> m_lebendToken;
    QImage m_bild;
    Stand m_stand = Stand::laedt;
    QPointer<QWidget> m_fehlerAnsicht;
};

/// The posters of a long list's delegate, without a widget per poster: paints a poster once it is decoded, starts
/// its load on the first paint that needs it, and tells the view when it has arrived. A poster that failed is not
/// loaded again while this object lives.
class PlakatAbruf : public QObject
{
    Q_OBJECT
public:
    explicit PlakatAbruf(QObject *parent = nullptr);
    PlakatAbruf(QObject *parent, PlakatLader &lader);

    /// Paints the poster into `box` when it is decoded, clipped to corners rounded by `rundung` when that is above
    /// 0 (the clip is only set when there is a picture to paint); says whether it is shown, still loading or failed
    /// (the delegate then paints its placeholder).
    PlakatBild::Stand malen(QPainter &painter, const QRectF &box, const QString &adresse, int decodeBreite,
                            Qt::AspectRatioMode fit = Qt::KeepAspectRatio, qreal rundung = 0);

signals:
    /// A poster arrived or failed: repaint the rows that show it.
    void geaendert(const QString &adresse);

private:
    QCoro::Task<> laden(QString adresse, int pixelBreite);

    PlakatLader &m_lader;
    QSet<QString> m_laufend;
    QSet<QString> m_fehler;
};

} // namespace tolvek
