#pragma once

#include "core/models/episode.h"

#include <QAbstractButton>

namespace tolvek {

/// One episode in the list of the series page ("folge-<id>"): a round badge with the episode number, the title, a
/// line of facts below it and a symbol at the end that says whether the episode plays, was watched or can be
/// played. The episode in the player is marked selected. Painted as one widget, so that a season of hundreds of
/// episodes builds quickly.
class FolgenZeile : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Zeichen { spielt, gesehen, abspielen };

    static constexpr int kHoehe = 60;
    static constexpr int kBadgeRadius = 16;

    explicit FolgenZeile(const Episode &folge, QWidget *parent = nullptr);

    const Episode &folge() const { return m_folge; }
    /// What changes while the page is open: the facts line, the symbol and whether the episode is in the player.
    void setStand(const QString &untertitel, Zeichen zeichen, bool aktuell);

    QString untertitel() const { return m_untertitel; }
    Zeichen zeichen() const { return m_zeichen; }
    bool aktuell() const { return m_aktuell; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Episode m_folge;
    QString m_untertitel;
    Zeichen m_zeichen = Zeichen::abspielen;
    bool m_aktuell = false;
};

} // namespace tolvek
