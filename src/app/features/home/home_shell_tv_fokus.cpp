// The shell's television focus: the rail that takes the focus, the way into an area, and the remote's keys on the
// rail and in an area. Building the shell and hosting the areas are in home_shell.cpp.

#include "features/home/home_shell.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "features/home/bereichs_leiste.h"
#include "features/home/betreten_ziele.h"
#include "features/home/rail_order.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_focus_scope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace tolvek {

// Moves the television focus between the rail, the areas and the banner. Widgets may not be
// focusable yet right after a layout or an area change, so focus is requested after a frame,
// checked a frame later and tried again after a wait, until it holds or the attempts run out. Each
// such chain carries the generation number it started with; starting a newer chain raises the
// counter, and the old one then ends itself at its next check. The key handlers return true for a
// key they consumed and start these chains or move the focus directly.
void HomeShell::showAndFocusRail(bool oben)
{
    // `fokusGewechselt` takes the rail out of the layout once the focus has left it, so it must be
    // laid out again before an entry can be focused.
    if (!m_railVisible) {
        m_railVisible = true;
        aufbauen();
    }
    const quint64 generation = ++m_railGeneration;
    afterFrame(this, [this, generation, oben] { railVersuch(generation, oben, kRailVersuche); });
}

// One attempt of the chain. `uebrig` counts this attempt too: starting at 12 there are at most 12
// attempts with 11 waits of 200 ms, about 2.2 s plus the frames. A shell that is not on top ends
// the chain without another attempt.
void HomeShell::railVersuch(quint64 generation, bool oben, int uebrig)
{
    if (generation != m_railGeneration || !istOben())
        return;
    const QList<int> shown = shownSections();
    const int ziel = oben && !shown.isEmpty() ? shown.first() : railEintragFuer(m_current, shown);
    // A rail that this look does not show never takes the focus: keys would act on what the user cannot see.
    if (!railDa())
        return;
    QWidget *eintrag = m_rail->eintrag(ziel);
    // An entry that is missing, detached or not focusable is a passing state and costs one
    // attempt; nothing is focused meanwhile.
    if (!eintrag || !FocusNode(eintrag).isAttached() || !FocusNode(eintrag).canFocus()) {
        railNochmal(generation, oben, uebrig, QStringLiteral("Eintrag %1 noch nicht im Baum").arg(ziel));
        return;
    }
    eintrag->setFocus(Qt::OtherFocusReason);
    // `setFocus` may have no lasting effect, so the result is judged one frame later.
    // `focusedRailIndex` is tested for holding a value, so area 0 counts as focused too.
    afterFrame(this, [this, generation, oben, uebrig] {
        if (generation != m_railGeneration)
            return;
        // Done when an entry holds the focus, or when something else took it.
        if (focusedRailIndex() || !fokusIstTot())
            return;
        railNochmal(generation, oben, uebrig, QStringLiteral("Anforderung verpufft"));
    });
}

void HomeShell::railNochmal(quint64 generation, bool oben, int uebrig, const QString &grund)
{
    if (uebrig <= 1) {
        CrashLog::note(QStringLiteral("NAVIGATION: Leiste liess sich nicht besetzen (%1)").arg(grund));
        return;
    }
    m_scheduler.nachMs(kRailAbstandMs, this, [this, generation, oben, uebrig] {
        // A newer request may have started during the wait; without this check two chains would
        // pull at the focus.
        if (generation != m_railGeneration)
            return;
        afterFrame(this, [this, generation, oben, uebrig] { railVersuch(generation, oben, uebrig - 1); });
    });
}

void HomeShell::enterContentSoon(int bereich)
{
    if (!tv())
        return;
    const quint64 generation = ++m_inhaltGeneration;
    afterFrame(this, [this, bereich, generation] { inhaltVersuch(bereich, generation, kInhaltVersuche); });
}

void HomeShell::inhaltVersuch(int bereich, quint64 generation, int uebrig)
{
    // `m_current` is compared as well, because the area can change without a new chain being
    // started; the focus would then go into an area that is no longer shown.
    if (generation != m_inhaltGeneration || m_current != bereich || !istOben())
        return;
    const QString schluessel = bereichsSchluessel(bereich);
    const bool weitere = uebrig > 1;
    for (const Ziel ziel : zieleBeimBetreten(weitere, schluessel, uebrig)) {
        switch (ziel) {
        case Ziel::kategorien:
            if (TvFocusRegistry::enterCategory(schluessel)) {
                inhaltPruefen(bereich, generation, uebrig);
                return;
            }
            break;
        case Ziel::inhalt:
            if (TvFocusRegistry::enterContentArea(schluessel)) {
                inhaltPruefen(bereich, generation, uebrig);
                return;
            }
            break;
        case Ziel::symbolleiste: {
            const FocusNode leiste = TvFocusRegistry::appBarFor(schluessel);
            if (!leiste.isNull() && leiste.isAttached() && leiste.canFocus() && leiste.requestFocus()) {
                inhaltPruefen(bereich, generation, uebrig);
                return;
            }
            break;
        }
        // The last resort ends the chain: one step to the right from the focused widget, and if a
        // frame later the focus is dead or has not moved, the rail takes it back so that the
        // remote keeps a starting point.
        case Ziel::richtungssuche: {
            CrashLog::note(QStringLiteral("NAVIGATION: %1 liess sich nicht betreten \u2014 weder Kategorien noch "
                                          "Inhalt noch Symbolleiste")
                               .arg(schluessel));
            QWidget *vorher = QApplication::focusWidget();
            if (vorher)
                moveFocusDirectional(nullptr, FocusDirection::right);
            afterFrame(this, [this, vorher] {
                if (!fokusIstTot() && QApplication::focusWidget() != vorher)
                    return;
                CrashLog::note(QStringLiteral("NAVIGATION: Fokus zurueck in die Leiste"));
                showAndFocusRail();
            });
            return;
        }
        }
    }
    if (weitere)
        inhaltNochmal(bereich, generation, uebrig);
}

// A reported success counts only if the focus really left the rail entry of this area. An empty
// `focusedRailIndex` differs from every number, so focus outside the rail entries ends the chain
// here.
void HomeShell::inhaltPruefen(int bereich, quint64 generation, int uebrig)
{
    afterFrame(this, [this, bereich, generation, uebrig] {
        if (generation != m_inhaltGeneration || m_current != bereich)
            return;
        if (focusedRailIndex() != bereich)
            return;
        CrashLog::note(QStringLiteral("NAVIGATION: %1 meldete Erfolg, Fokus blieb in der Leiste \u2014 neuer Anlauf "
                                      "(%2 uebrig)")
                           .arg(bereichsSchluessel(bereich))
                           .arg(uebrig));
        if (uebrig > 1)
            inhaltNochmal(bereich, generation, uebrig);
    });
}

void HomeShell::inhaltNochmal(int bereich, quint64 generation, int uebrig)
{
    m_scheduler.nachMs(kInhaltAbstandMs, this, [this, bereich, generation, uebrig] {
        if (generation != m_inhaltGeneration)
            return;
        afterFrame(this, [this, bereich, generation, uebrig] { inhaltVersuch(bereich, generation, uebrig - 1); });
    });
}

// A single immediate attempt without frames or retries, in the order categories, content, app bar;
// the caller learns from the result whether one of them accepted.
bool HomeShell::enterContent(int bereich)
{
    const QString schluessel = bereichsSchluessel(bereich);
    if (TvFocusRegistry::enterCategory(schluessel) || TvFocusRegistry::enterContentArea(schluessel))
        return true;
    const FocusNode leiste = TvFocusRegistry::appBarFor(schluessel);
    return !leiste.isNull() && leiste.isAttached() && leiste.canFocus() && leiste.requestFocus();
}

bool HomeShell::fokusIstTot() const
{
    // The shell's own focus only keeps Back working with a pointer: no control of an area has it.
    QWidget *fokus = QApplication::focusWidget();
    // The null test must come first, as the later ones use the widget. A focus scope holding the
    // focus itself counts as dead, because no control inside it has it.
    return !fokus || fokus == this || !FocusNode(fokus).isAttached() || !canTakeFocus(fokus) ||
           qobject_cast<TvFocusScope *>(fokus);
}

bool HomeShell::railHatFokus() const
{
    QWidget *fokus = QApplication::focusWidget();
    return fokus && m_railHuelle->isAncestorOf(fokus);
}

std::optional<int> HomeShell::focusedRailIndex() const
{
    return m_rail->bereichVon(QApplication::focusWidget());
}

void HomeShell::fokusGewechselt(QWidget *alt, QWidget *neu)
{
    // The rail goes as soon as the focus leaves it for the content; the rail's operations bring it back.
    if (!neu || !tv() || !m_railVisible || m_railHuelle->isAncestorOf(neu))
        return;
    if (alt && m_railHuelle->isAncestorOf(alt)) {
        m_railVisible = false;
        aufbauen();
    }
}

bool HomeShell::railKey(QKeyEvent *event)
{
    QWidget *fokus = QApplication::focusWidget();
    // The null test keeps a missing focus from matching a missing profile button.
    if (fokus && fokus == m_rail->profilKnopf())
        return profilTaste(event);
    const std::optional<int> bereich = m_rail->bereichVon(fokus);
    if (!bereich)
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Only repeats are slowed; separate presses always move. With repeats at 1000, 1040, 1080
        // and 1120 ms, those at 1000 and 1120 move and the two between are swallowed, since the
        // time is stored only for a repeat that goes through.
        if (event->isAutoRepeat()) {
            const qint64 jetzt = m_clock.nowMs();
            if (m_wiederholtMs && jetzt - *m_wiederholtMs < kWiederholMs)
                return true;
            m_wiederholtMs = jetzt;
        }
        const bool hoch = event->key() == Qt::Key_Up;
        if (const std::optional<int> nachbar = railStep(shownSections(), *bereich, hoch ? -1 : 1)) {
            if (QWidget *eintrag = m_rail->eintrag(*nachbar))
                eintrag->setFocus(Qt::OtherFocusReason);
        } else if (hoch && m_rail->profilKnopf() && FocusNode(m_rail->profilKnopf()).isAttached()) {
            m_rail->profilKnopf()->setFocus(Qt::OtherFocusReason);
        }
        // Consumed at the ends of the rail too, so the key does not travel on and move the focus
        // elsewhere.
        return true;
    }
    default:
        return okOderLinks(event, [this, b = *bereich] {
            // The area already shown only needs the focus; selecting it again would repeat the
            // work of `select`.
            if (b == m_current)
                enterContentSoon(b);
            else
                selectFromRail(b);
        });
    }
}

bool HomeShell::okOderLinks(QKeyEvent *event, const std::function<void()> &ok)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Repeats of a held key do nothing. Left leads nowhere from the rail: only Back asks the exit question, so
        // that two presses too many on the way left never end the program.
        if (event->isAutoRepeat() || event->key() == Qt::Key_Left)
            return true;
        ok();
        return true;
    default:
        return false;
    }
}

// The profile button sits above the first entry: Down leads there, Up is swallowed.
bool HomeShell::profilTaste(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down: {
        const QList<int> shown = shownSections();
        if (QWidget *eintrag = shown.isEmpty() ? nullptr : m_rail->eintrag(shown.first()))
            eintrag->setFocus(Qt::OtherFocusReason);
        return true;
    }
    case Qt::Key_Up:
        return true;
    default:
        return okOderLinks(event, [this] { profilOeffnen(); });
    }
}

bool HomeShell::contentKey(QKeyEvent *event)
{
    // Up from the area's first control reaches the banners' buttons.
    if (event->key() == Qt::Key_Up) {
        return !event->isAutoRepeat() && !m_banner->isAncestorOf(QApplication::focusWidget()) &&
               m_banner->fokusNehmen();
    }
    // While the rail is laid out Left is not handled here. A held Left is ignored as well, so it
    // cannot run through the content into the rail.
    if (event->key() != Qt::Key_Left || event->isAutoRepeat() || railDa())
        return false;
    QWidget *fokus = QApplication::focusWidget();
    // In a text field Left belongs to the cursor.
    if (qobject_cast<QLineEdit *>(fokus))
        return false;
    // Left goes outwards in stages: a neighbour on the left, then the area's categories, and only
    // then the rail.
    if (moveFocusDirectional(nullptr, FocusDirection::left))
        return true;
    if (!TvFocusRegistry::enterCategory(bereichsSchluessel(m_current)))
        showAndFocusRail();
    return true;
}

} // namespace tolvek
