#pragma once

#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "features/shared/focus_traversal.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvek {

class TastenFeld;

/// The text entry of TV mode: one page of keys in the layout of the application language, moved between with
/// the arrow keys and typed with OK; holding OK for 500 ms on a letter types its capital. It edits a copy of
/// the text and only appends to it or shortens it at the end. For a field of digits (a PIN) it is a digit pad.
class TvTastatur : public QWidget
{
    Q_OBJECT
public:
    /// The keys shown: the whole keyboard, or the digit pad (1 to 9, then delete, 0 and OK) for fields of digits.
    enum class Art { text, ziffern };

    struct Mass
    {
        bool kompakt;
        double tastenGroesse;
    };

    /// How long OK (or the pointer) must be held on a letter to type its capital.
    static constexpr qint64 kLangMs = 500;

    /// Shows the keyboard as a modal dialog over the window of `parent`. Answers the text when its OK key is
    /// pressed (also an empty one), and none when it is dismissed (Back, Escape, a click outside) or `parent`
    /// goes away first.
    static QCoro::Task<std::optional<QString>> zeigen(QWidget *parent, QString text, bool obscure,
                                                      std::optional<QString> label, Clock &clock = Clock::system(),
                                                      Scheduler &scheduler = Scheduler::system(),
                                                      Art art = Art::text);

    /// The key height for `rows` key rows in a window `height` high: 44 while that leaves room for the rest of
    /// the dialog, else a compact dialog with keys between 30 and 44.
    static Mass mass(int rows, double height);

    /// The key an arrow key moves to from key `index`, given the keys' rectangles in key order: left and right
    /// stay in the row and wrap at its ends; up and down go to the nearest row in that direction (wrapping
    /// between the top and bottom rows) and there to the key nearest in x. None when there is nowhere to go.
    static std::optional<qsizetype> pfeilZiel(const QList<QRectF> &rects, qsizetype index, FocusDirection direction);

    TvTastatur(QString text, bool obscure, std::optional<QString> label, Clock &clock, Scheduler &scheduler,
               QWidget *parent = nullptr, Art art = Art::text);

    const QString &text() const { return m_text; }
    bool kompakt() const { return m_kompakt; }

    /// Sizes the keys and margins for a window of that height.
    void setFensterHoehe(int hoehe);

Q_SIGNALS:
    /// The OK key was pressed.
    void bestaetigt(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tippe(const QString &zeichen);
    void loesche();
    void zeigeText();

    QString m_text;
    bool m_obscure;
    Art m_art;
    /// The width of the text display and of the key block.
    int m_breite;
    bool m_kompakt = false;
    bool m_gezeigt = false;
    int m_zeilen;
    QLabel *m_titel;
    QWidget *m_inhalt;
    QLabel *m_anzeige;
    TastenFeld *m_tastenfeld;
};

} // namespace tolvek
