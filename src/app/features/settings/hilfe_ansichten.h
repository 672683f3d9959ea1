#pragma once

#include "core/support/hilfe_client.h"
#include "features/settings/settings_page.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace tolvek {

/// The colour of the help pages' secondary texts (captions, details, the empty view's book).
QColor hilfeRandFarbe();

/// Whether `fehler` means that the device did not reach the help server: never for the server's own answer; for the
/// transport when no connection was made or it timed out, whichever wording the platform gave it.
bool hilfeNetzFehler(const HilfeClient::Fehler &fehler);

/// A wait of the help pages: a turning ring in the middle, `text` below it.
QWidget *hilfeLaden(const QString &text, QWidget *parent);

/// What the help pages show in place of a list: a symbol, texts, and a retry button in a focus ring ("hilfe-nochmal")
/// in the middle of the page, scrolled when the page is too low for it.
class HilfeHinweis : public QWidget
{
    Q_OBJECT
public:
    QPushButton *nochmal() const { return m_nochmal; }

protected:
    HilfeHinweis(const QString &name, std::function<void()> retry, QWidget *parent);
    /// The column the texts go into, above the button.
    QVBoxLayout *spalte() const { return m_spalte; }
    /// Adds the button below what the column holds.
    void abschliessen();

private:
    QVBoxLayout *m_spalte;
    QPushButton *m_nochmal;
};

/// Nothing to show: a book, `text` and the retry button.
class HilfeLeer final : public HilfeHinweis
{
    Q_OBJECT
public:
    HilfeLeer(const QString &text, std::function<void()> retry, QWidget *parent);
};

/// A load that failed: a no-network or error symbol, what failed and what to do, the failure's text, the retry button.
class HilfeFehler final : public HilfeHinweis
{
    Q_OBJECT
public:
    HilfeFehler(const HilfeClient::Fehler &fehler, std::function<void()> retry, QWidget *parent);

    bool netz() const { return m_netz; }

private:
    bool m_netz;
};

/// One block of a help page: full width, a small margin, able to take the focus so that the remote steps through a
/// guide block by block. Its content goes into `spalte()`.
class FokusBlock final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRand = 8;

    FokusBlock(const QString &name, QWidget *parent);

    QVBoxLayout *spalte() const { return m_spalte; }

private:
    QVBoxLayout *m_spalte;
};

/// A page of the help: under its title bar one view at a time (the wait, the content, empty or failed), and the count
/// of its loads, so that a load that a newer one replaced shows nothing.
class HilfeSeite : public SettingsPage
{
    Q_OBJECT
protected:
    HilfeSeite(const QString &name, QWidget *parent);

    /// Where the views go; their parent.
    QWidget *flaeche() const { return m_flaeche; }
    /// Puts `ansicht` in place of the view shown and gives `fokus` the focus with the next frame (none: the page).
    void zeigen(QWidget *ansicht, QWidget *fokus);
    /// A new load begins: the ones before it are out of date.
    quint64 neuerLauf() { return ++m_lauf; }
    bool aktuell(quint64 lauf) const { return lauf == m_lauf; }

private:
    QWidget *m_flaeche;
    QPointer<QWidget> m_ansicht;
    quint64 m_lauf = 0;
};

} // namespace tolvek
