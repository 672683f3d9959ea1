#pragma once

#include <QSlider>

namespace tolvek {

/// A horizontal slider for the pointer and the remote: left and right move it one step (a held key too) and the
/// value counts as set at once; up and down pass on to the focus move; a drag moves the value live and sets it when
/// the handle is let go. A click beside the handle sets it too. Its focus mark is the `FocusRing` it is worn in.
class SchiebeRegler : public QSlider
{
    Q_OBJECT
public:
    SchiebeRegler(int minimum, int maximum, const QString &name, QWidget *parent = nullptr);

Q_SIGNALS:
    /// The value moved: `gesetzt` false while a drag is still on, true once it is meant to stay.
    void bewegt(int wert, bool gesetzt);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tolvek
