#pragma once

#include "core/models/live_channel.h"

#include <QFrame>
#include <QList>

class QCheckBox;
class QVBoxLayout;

namespace tolvek {

class LivePlayerScreenState;

/// The sheet of a channel's quality variants: one row per variant with its measured quality and a tick for
/// the automatic choice. A tick changes the choice and leaves the sheet open; a row picks its variant and
/// closes the sheet; Escape or Back closes it without a change, and so does every zap or tune: the sheet belongs
/// to the channel it was opened for.
class VariantSheet : public QFrame
{
    Q_OBJECT
public:
    /// Lays itself over the bottom of `parent` and takes the focus.
    VariantSheet(LivePlayerScreenState &state, QWidget *parent);

    /// The mark of the badge and the sheet: high quality while the app chooses among the variants, a hand
    /// while the user does.
    static QString zeichen(bool automatisch);
    /// The subtitle of a variant's row: its measured quality, or the "not measured" text.
    static QString qualitaetsZeile(qint64 streamId, const QString &nichtGemessen);
    /// The group key of the channel the sheet was opened for.
    const QString &schluessel() const { return m_key; }

signals:
    /// A row was picked; the sheet closes.
    void gewaehlt(const tolvek::LiveChannel &variant);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aufbauen();
    void anpassen();

    LivePlayerScreenState &m_state;
    const QString m_key;
    QList<LiveChannel> m_variants;
    QVBoxLayout *m_inhalt = nullptr;
};

} // namespace tolvek
