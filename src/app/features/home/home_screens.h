#pragma once

#include "core/utils/seam.h"

#include <QLabel>

#include <functional>

namespace tolvek {

/// What the home shell hands to the screens of its areas.
struct BereichsRueckrufe
{
    /// Selects an area; `remember` false skips the sync poll and the stored last area.
    std::function<void(int bereich, bool remember)> waehlen;
    /// Selects an area and, on a television, moves the focus into it.
    std::function<void(int bereich)> ausLeiste;
    /// The showcase start page was used: the navigation shows on it from now on.
    std::function<void()> startBeruehrt;
    /// The showcase start page shows its boards (true), or waits for them or has none (false). The navigation
    /// hides on the page only while it shows boards and was not used.
    std::function<void(bool ja)> startZeigtTafeln;
    /// The showcase start page is left for good.
    std::function<void()> startVerlassen;
    /// The settings' back button: back to the last main area.
    std::function<void()> zurueck;
    /// The areas the More page offers when it is built; the shell hands later lists on itself.
    QList<int> weitere;
};

/// Builds the screens of the home shell's areas (never area 4, which stays an empty page). The plain default gives
/// the screens the program has and, for an area number without a screen, a `BereichsPlatzhalter`; tests install
/// their own.
class HomeScreens : public Seam<HomeScreens>
{
public:
    virtual ~HomeScreens() = default;
    /// The screen of `bereich` as a child of `parent`; `kacheln` picks the tile start page for area 0.
    virtual QWidget *bauen(int bereich, bool kacheln, const BereichsRueckrufe &rueckrufe, QWidget *parent);
    /// Whether area 0 has a start page of its own; without one the shell treats every profile's start page as off,
    /// so that nobody lands on a page without navigation.
    virtual bool hatStartseite() const { return true; }
};

/// The page of an area number without a screen: the area's name in the middle. Its label is
/// "platzhalter-<area key>".
class BereichsPlatzhalter : public QLabel
{
    Q_OBJECT
public:
    BereichsPlatzhalter(int bereich, QWidget *parent = nullptr);

    int bereich() const { return m_bereich; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    int m_bereich;
};

} // namespace tolvek
