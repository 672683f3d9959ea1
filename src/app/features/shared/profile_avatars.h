#pragma once

#include "features/shared/material_symbol.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

namespace tolvek {

/// The number of profile pictures; any avatar index is taken modulo this.
inline constexpr int kAvatarAnzahl = 12;

/// The picture an avatar index stands for, 0..11: the non-negative remainder, so no index is out of range.
int avatarBild(int index);
/// The background colour and the icon of the picture of `index`.
QColor avatarFarbe(int index);
MaterialSymbol avatarSymbol(int index);

/// The circular profile picture: a disc of radius `size` in the picture's colour with its icon in white, 1.1
/// times `size` high, in the middle.
class ProfileAvatar : public QWidget
{
    Q_OBJECT
public:
    ProfileAvatar(int index, qreal size, QWidget *parent = nullptr);

    /// The picture shown, 0..11.
    int bild() const { return m_bild; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_bild;
    qreal m_size;
};

/// Lets the user pick one of the twelve pictures in a dialog over the window of `context`, the current one
/// marked and focused. Answers the index, or none when the dialog was dismissed or `context` went away.
QCoro::Task<std::optional<int>> showAvatarPicker(QWidget *context, int current);

} // namespace tolvek
