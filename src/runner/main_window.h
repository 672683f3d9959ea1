#pragma once

#include <QMainWindow>

namespace tolvek::runner {

/// The one main window: opens at 1280 × 800, cannot shrink below 960 × 600, and hosts the application
/// library in its content slot. In TV mode the window is the screen: it opens full screen, and its minimum is a
/// television's 960 × 540, all a screen at the TV scale has.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{1280, 800};
    static constexpr QSize kMinimumSize{960, 600};
    static constexpr QSize kTvMinimumSize{960, 540};

    explicit MainWindow(bool tvMode = false, QWidget *parent = nullptr);
    QWidget *contentSlot() const { return m_slot; }

protected:
    bool event(QEvent *event) override;

private:
    QWidget *m_slot;
    /// The window lost the keyboard in this turn of the event loop.
    bool m_ebenDeaktiviert = false;
};

} // namespace tolvek::runner
