#pragma once

#include "features/shared/material_symbol.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QFuture>
#include <QMargins>
#include <QPointer>
#include <QPromise>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvek {

class BildRahmen;
class FocusWrap;
class FokusKnopf;

/// The one base of every dialog. It is a layer inside the window of the widget that asks for it, not a window of
/// its own: a television box's display has no compositor that could show a translucent window's shade, and would
/// draw it solid black. The layer covers the whole window (over an earlier dialog too), dims it, holds the keys and
/// the focus while it shows and gives the focus back to where it was when it closes. It lays its panel in the
/// middle of the overscan frame's inner area, so that no title or button falls into the band a television cuts
/// off; content that changes while it shows grows or shrinks the panel downwards from where its top edge stands. The
/// panel holds a title, the content and a row of actions; one arrow-key group runs over content and
/// actions, and where the panel would be taller than the room the content scrolls, the focused control always in
/// view. The dialog answers a text once, or none when it closes without one: Back and Escape close it, a click
/// beside the panel too, unless its kind forbids that.
class AntwortDialog : public QDialog
{
public:
    /// What closes the dialog besides its own buttons and code.
    enum class Closing {
        backOrOutside, ///< Back, Escape and a click beside the panel
        back,          ///< Back and Escape only
        never,         ///< nothing: only `closeNow` ends it (a dialog the user may not leave)
    };

    /// Room kept between the frame's inner area and the panel.
    static constexpr QMargins kOuterMargins{40, 24, 40, 24};
    /// The widest a panel grows by content that can wrap; content that cannot be narrower keeps its width.
    static constexpr int kMaxWidth = 560;

    AntwortDialog(QWidget *requester, const QString &name, Closing closing = Closing::backOrOutside);
    ~AntwortDialog() override;

    /// Opens `dialog` window-modal and awaits its answer; the dialog is deleted afterwards.
    static QCoro::Task<std::optional<QString>> oeffneUndWarte(AntwortDialog *dialog);
    /// The answer, for callers that open the dialog themselves.
    QFuture<std::optional<QString>> antwort() { return m_promise.future(); }

    /// The panel ("tafel"), its title ("tafel-titel", hidden while empty), the content column and the actions.
    QFrame *tafel() const { return m_tafel; }
    QLabel *titel() const { return m_titel; }
    void setTitel(const QString &text);
    /// A symbol of 32 logical pixels in the accent's colour above the title ("tafel-symbol").
    void setSymbol(MaterialSymbol symbol);
    QVBoxLayout *inhalt() const { return m_inhalt; }
    QHBoxLayout *aktionen() const { return m_aktionen; }
    QScrollArea *flaeche() const { return m_flaeche; }

    /// What the main button's answer does.
    enum class Folge {
        normal,     ///< the main button takes the first focus
        endgueltig, ///< it cannot be undone: the first other action takes the first focus, so that a doubled OK
                    ///< on the remote only cancels
    };

    /// A text button among the actions that closes the dialog without an answer.
    QPushButton *addTextButton(const QString &text, const QString &name);
    /// The filled main button among the actions; it answers `answer` and closes the dialog. It takes the focus
    /// unless its answer cannot be undone. Without a name it keeps the main button's own ("dialog-hauptknopf").
    FokusKnopf *addMainButton(const QString &text, const QString &name, const QString &answer,
                              Folge folge = Folge::normal);

    /// Presses the main button, as Return in a text field of the dialog does with a pointer; false without one
    /// that is shown and enabled.
    bool drueckeHauptknopf();
    /// The dialog layer `widget` lies in; null outside one.
    static AntwortDialog *von(QWidget *widget);

    /// Closes the dialog unanswered when `requester` goes away.
    void closeWith(QObject *requester);
    /// Answers `text` and closes.
    void waehle(const QString &text);
    /// Closes the dialog whatever its kind; unanswered unless it answered before.
    void closeNow();

    /// The room between the inner area and the panel; `kOuterMargins` unless set.
    void setOuterMargins(const QMargins &margins);
    /// A fixed width for the content; without one the content's own width up to the panel's widest.
    void setContentWidth(int width);
    /// The panel's margins around title, content and actions.
    void setPanelMargins(const QMargins &margins);
    /// Lays the panel on the bottom edge of the inner area instead of its middle: a sheet.
    void setBottomSheet();
    /// The overscan frame's inner area in the dialog's coordinates: the whole dialog when there is no frame.
    QRect innerArea() const;

    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    /// The first answer counts; later ones change nothing.
    void antworte(std::optional<QString> text);
    /// Called with the inner area's height before the panel is placed, for content that sizes itself to it.
    virtual void roomChanged(int height);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Tab and Backtab go round the layer's controls, as they would inside a window.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followWindow();
    /// Takes the focus back from what lies beneath while this dialog is the one on top.
    void holdFocus(QWidget *old, QWidget *now);
    /// The first control of the panel the focus can land on; null when there is none.
    QWidget *ersterHalt() const;
    void placePanel();
    /// Scrolls the focused control into view, and on to the content's end (or start) where no other control
    /// lies below (above) it.
    void showAround(QWidget *focus);
    QSize panelSize(const QSize &room) const;
    bool hasActions() const;
    /// The first shown action other than `ausser`: the safe choice beside an answer that cannot be undone.
    QWidget *andereAktion(const QWidget *ausser) const;

    Closing m_closing;
    QPromise<std::optional<QString>> m_promise;
    bool m_answered = false;
    bool m_closingNow = false;
    bool m_placing = false;
    QFrame *m_tafel;
    QLabel *m_symbol;
    QLabel *m_titel;
    QWidget *m_koerper;
    QScrollArea *m_flaeche;
    QWidget *m_inhaltFlaeche;
    QVBoxLayout *m_inhalt;
    QWidget *m_aktionenZeile;
    QHBoxLayout *m_aktionen;
    FocusWrap *m_gruppe;
    QPointer<FokusKnopf> m_hauptknopf;
    QPointer<BildRahmen> m_rahmen;
    /// The control that had the focus before the layer showed.
    QPointer<QWidget> m_vorher;
    /// The control that asked for the focus before the layer showed.
    QPointer<QWidget> m_erster;
    /// Where the shown panel's top edge stands, and in which room: a new room (the window or the border changed)
    /// centres it again.
    struct Platz
    {
        QRect room;
        int oben = 0;
    };
    std::optional<Platz> m_platz;
    QMargins m_outer = kOuterMargins;
    std::optional<int> m_contentWidth;
    bool m_sheet = false;
};

} // namespace tolvek
