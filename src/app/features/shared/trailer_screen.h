#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QKeyEvent;

namespace tolvek {

class TrailerView;

/// The trailer page: a bar with the title and a way out to the video site, and the video site's embedded
/// player in a 16:9 frame; once the player reports an error, or where this build has no player, the page
/// offers the watch page instead.
class TrailerScreen : public QWidget
{
    Q_OBJECT
public:
    TrailerScreen(QString videoId, QString title, QWidget *parent = nullptr);

    /// Asks for consent when none is stored, then pushes the page while `context` still exists; returns when
    /// the page is closed, at once when consent is refused or the id is not a valid video id.
    static QCoro::Task<> open(QWidget *context, QString title, QString videoId);
    /// Opens the watch page of `videoId` with the system; true when that worked.
    static QCoro::Task<bool> openExternally(QString videoId);
    /// The watch page of the id; empty for an id that is not valid.
    static QUrl urlFor(const QString &videoId);

    bool nichtEinbettbar() const { return m_nichtEinbettbar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QCoro::Task<bool> darfLaden(QWidget *context);

    void zurueck();
    void zeigeNichtEinbettbar();
    QCoro::Task<> external();
    void fokusInsBild();

    QString m_videoId;
    QWidget *m_rahmen;
    QWidget *m_hinweis;
    QPointer<TrailerView> m_view;
    bool m_nichtEinbettbar = false;
};

} // namespace tolvek
