#pragma once

#include "features/live/live_preview_pane.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;

namespace tolvek {

/// The preview pane's widgets: the picture area (video, "not possible", spinner or the channel's logo) and
/// under it the chosen channel's programme column. Everything it shows comes from its `LivePreviewPane`.
class LivePreviewView : public QWidget
{
    Q_OBJECT
public:
    explicit LivePreviewView(QWidget *parent = nullptr, LivePreviewUmgebung umgebung = {});

    LivePreviewPane &pane() { return *m_pane; }
    /// The page of the picture area in front.
    QWidget *bildSeite() const;
    /// The programme column, scrolled by the pane's keys.
    QScrollArea *spalte() const { return m_spalte; }
    /// The largest share of the pane's height the picture takes; the programme column has the rest.
    void setVideoFraction(double fraction);
    double videoFraction() const { return m_videoFraction; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void zeigen();
    void videoAbgleichen();
    void bildZeigen();
    void spalteZeigen();
    void beschreibungKuerzen();
    void logoZeigen();

    LivePreviewPane *m_pane;
    double m_videoFraction = 0.5;
    QStackedWidget *m_bild;
    QWidget *m_videoSeite;
    QLabel *m_nichtMoeglich;
    QProgressBar *m_warten;
    QWidget *m_logo;
    /// The channel's logo, or a TV symbol when it has none or its picture cannot be had.
    QPointer<QWidget> m_logoBild;
    std::optional<QString> m_logoAdresse;
    QPointer<QWidget> m_video;
    QPointer<PlayerController> m_videoFuer;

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
