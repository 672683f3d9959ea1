#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tolvek {

/// The small line at the foot of the splash and the profile picker, and its distance from the bottom edge.
constexpr int kFusszeileGroesse = 12;
constexpr int kFusszeileRand = 24;

/// A centred, wrapped plain-text line of the start screens in the theme's text colour at `deckkraft`.
QLabel *startLabel(const QString &name, int pixel, qreal deckkraft, QWidget *parent);

} // namespace tolvek
