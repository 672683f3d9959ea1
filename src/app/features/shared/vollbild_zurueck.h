#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace tolvek {

class LeistenBlende;

/// The back bar at the top of a full-screen video: over a gradient from nearly opaque black to transparent, a
/// back button (named by the caller, so that the screen can focus it) and an optional one-line title. Arrow down
/// on the back button runs `onDown`. Hidden, the bar fades out and meanwhile takes neither clicks nor the focus.
class VollbildZurueck : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 72;

    VollbildZurueck(const QString &backButtonName, std::function<void()> onBack, std::function<void()> onDown,
                    const QString &title = {}, QWidget *parent = nullptr);

    /// Fades the bar in or out.
    void setShown(bool shown);
    bool isShown() const;
    void setTitle(const QString &title);

    QToolButton *backButton() const { return m_back; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool takeDown(QKeyEvent *event);
    void elideTitle();

    std::function<void()> m_onDown;
    QToolButton *m_back;
    QLabel *m_title;
    QString m_titleText;
    LeistenBlende *m_blende;
};

} // namespace tolvek
