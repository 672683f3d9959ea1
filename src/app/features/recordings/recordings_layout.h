#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tolvek {

// How the pages of the recordings area are laid out.

/// The margin around a recordings page's content.
inline constexpr int kAufnahmenRand = 16;

/// A column without margins filling `w`, its items `abstand` apart.
QVBoxLayout *spalteIn(QWidget *w, int abstand = 8);
/// A vertically scrolling area around `inhalt`; it never takes the focus itself.
QScrollArea *rollFlaeche(QWidget *inhalt, QWidget *parent);
/// Deletes the direct child widgets of `w`, so that its rows can be built anew.
void kinderLeeren(QWidget *w);

} // namespace tolvek
