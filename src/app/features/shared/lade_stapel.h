#pragma once

#include <QPointer>
#include <QStackedWidget>

#include <functional>
#include <optional>

namespace tolvek {

struct LadeFehler;

/// A list screen's body: a progress ring while the list loads, the view of a failed load, or the loaded page.
class LadeStapel : public QStackedWidget
{
public:
    explicit LadeStapel(QWidget *parent = nullptr);

    /// The loaded page; the screen builds it with this stack as its parent.
    void seiteSetzen(QWidget *seite);

    void laedt();
    /// Shows `fehler` with a retry; the same failure already shown keeps its view, since a new one would log the
    /// failure again and take the focus off its retry.
    void fehler(const LadeFehler &fehler, std::function<void()> retry);
    void seite();
    /// The next failure's view is built anew, e.g. in a new language.
    void fehlerNeuBauen() { m_fehlerText.reset(); }

private:
    QWidget *m_laedt;
    QWidget *m_seite = nullptr;
    QPointer<QWidget> m_fehler;
    std::optional<QString> m_fehlerText; ///< the failure m_fehler shows
};

} // namespace tolvek
