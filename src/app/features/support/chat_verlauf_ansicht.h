#pragma once

#include <QListView>

namespace tolvek {

class ChatBubble;
class ChatVerlaufModell;

/// The conversation as a list of bubbles; only the bubbles in view are painted. OK on a voice message, or a click
/// on it, plays it or stops it; the play symbols follow the message that plays.
class ChatVerlaufAnsicht : public QListView
{
public:
    explicit ChatVerlaufAnsicht(ChatVerlaufModell *modell, QWidget *parent = nullptr);

    ChatVerlaufModell *modell() const { return m_modell; }
    /// Shows the newest message at the bottom, and makes it the current row.
    void zumEnde();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// Plays or stops the voice message in `zeile`; false when it holds none.
    bool abspielen(int zeile);

    ChatVerlaufModell *m_modell;
    ChatBubble *m_blase;
};

} // namespace tolvek
