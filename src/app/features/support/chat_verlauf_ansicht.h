#pragma once

#include <QListView>

namespace tolvek {

class ChatBubble;
class ChatVerlaufModell;

/// The conversation as a list of bubbles; only the bubbles in view are painted. OK on a voice message, or a click
/// on it, plays it or stops it; the play symbols follow the message that plays. OK on a message whose text the bubble
/// cuts, or a click on it, shows the whole text.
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
    /// Plays or stops the voice message in `zeile`, or shows the whole of a cut text; false when it holds neither.
    bool abspielen(int zeile);

    ChatVerlaufModell *m_modell;
    ChatBubble *m_blase;
};

} // namespace tolvek
