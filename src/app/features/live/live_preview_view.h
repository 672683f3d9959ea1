#pragma once

#include "features/live/live_preview_pane.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;

namespace tolvek {

class LivePreviewNochmalKnopf;
class LivePreviewPille;
class LivePreviewSchirm;
class LivePreviewStopKnopf;

/// What the live screen hands the preview pane on every rebuild.
struct LivePreviewInputs
{
    /// The channel chosen in the list; none: only the hint.
    std::optional<LiveChannel> channel;
    /// The variant that is opened and whose programme is asked first; none: the channel itself.
    std::optional<LiveChannel> playChannel;
    /// The preview may play now.
    bool play = false;
    /// Opens the full-screen player: OK on the pane or a tap on the picture.
    std::function<void()> onOpen;
    /// The largest share of the pane's height the picture may take.
    double videoFraction = 0.5;
    /// Run by the stop button, after the focus went back to the pane.
    std::function<void()> onStop;
};

/// The preview pane beside (or above) the live channel list: a 16:9 picture of the chosen channel with its "Live"
/// mark, the full-screen hint and a stop button while it plays (a retry where its source made no address), and under
/// it the channel's programme column.
/// Without a channel it shows only a hint. With one, the whole pane is one focus stop: the caller's `knoten`,
/// which the pane lays over itself and never deletes. Playback and programme come from its `LivePreviewPane`.
class LivePreviewView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kScrollSchritt = 220;
    static constexpr int kScrollMs = 200;

    LivePreviewView(QWidget *knoten, QWidget *parent = nullptr, LivePreviewUmgebung umgebung = {});
    ~LivePreviewView() override;

    void setInputs(LivePreviewInputs inputs);

    LivePreviewPane &pane() { return *m_pane; }
    /// The pane's `uebergeben`, with the video view of the handed player when there is one.
    std::optional<LiveUebergabe> uebergeben();
    QWidget *knoten() const { return m_knoten; }
    double videoFraction() const { return m_inputs.videoFraction; }
    /// The 16:9 picture box.
    QWidget *schirm() const;
    /// The page of the picture box in front.
    QWidget *bildSeite() const;
    /// The programme column, scrolled by the pane's keys.
    QScrollArea *spalte() const { return m_spalte; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Markierung;

    void zeigen();
    void anordnen();
    void videoAbgleichen();
    void bildZeigen();
    void spalteZeigen();
    void beschreibungKuerzen();
    void logoZeigen();
    bool taste(QKeyEvent *event);
    void stopGedrueckt();
    void fokusGewechselt(QWidget *jetzt);

    LivePreviewInputs m_inputs;
    QPointer<QWidget> m_knoten;
    LivePreviewPane *m_pane = nullptr;
    QLabel *m_hinweisOhneKanal;
    Markierung *m_markierung;
    /// Down at the column's end asked for the stop button before it was shown.
    bool m_stopGewuenscht = false;

    LivePreviewSchirm *m_schirm;
    QStackedWidget *m_bild;
    QWidget *m_videoSeite;
    QLabel *m_nichtMoeglich;
    QWidget *m_warten;
    /// Over the black video until its stream delivers, and over its picture while that stands.
    QWidget *m_oeffnet;
    QWidget *m_logo;
    /// The channel's logo, or a TV symbol when it has none or its picture cannot be had.
    QPointer<QWidget> m_logoBild;
    std::optional<QString> m_logoAdresse;
    QPointer<QWidget> m_video;
    QPointer<PlayerController> m_videoFuer;
    LivePreviewPille *m_live;
    LivePreviewPille *m_vollbild;
    LivePreviewStopKnopf *m_stop;
    /// Under the message of a source that made no address: starts the channel again.
    LivePreviewNochmalKnopf *m_nochmal;

    QScrollArea *m_spalte;
    QLabel *m_name;
    QLabel *m_hinweis;
    QLabel *m_titel;
    QProgressBar *m_balken;
    QLabel *m_rest;
    QLabel *m_beschreibung;
    QString m_beschreibungText;
    QLabel *m_danach;
    QList<QLabel *> m_folgeZeiten;
    QList<QLabel *> m_folgeTitel;
};

} // namespace tolvek
