#pragma once

#include <QDateTime>
#include <QHash>
#include <QStyledItemDelegate>

namespace tolvek {

struct ChatMessage;

/// Paints one message of a conversation as a bubble: the viewer's own on the right in the accent's colour, the
/// other side's on the left in a faint white, rounded by 14 except the lower corner on the sender's side, at most
/// 420 wide; inside the body as plain text, or the voice bubble (play or stop, following the message that plays, a
/// microphone and the duration), and below it the time ("05.03. 14:07", local time). A very long body shows its
/// start and "…", and beside the time "Show all" (the view opens the whole text). A bubble's size is measured once
/// per width. The focused row of a focused view wears the focus ring around its bubble.
class ChatBubble : public QStyledItemDelegate
{
public:
    static constexpr int kHoechstBreite = 420;
    static constexpr qreal kEcke = 14;
    static constexpr qreal kSpitz = 2;
    /// Room between the bubbles and the view's sides, and between two bubbles.
    static constexpr int kRand = 12;
    static constexpr int kAbstand = 4;
    static constexpr int kInnenH = 12;
    static constexpr int kInnenV = 8;
    static constexpr int kSprachHoehe = 40;
    static constexpr int kSpielKnopf = 36;

    /// The sizes kept; beyond it they are measured afresh.
    static constexpr qsizetype kGemerkteGroessen = 4096;

    explicit ChatBubble(QObject *parent = nullptr);

    /// The bubble of the message in the row `zeile` of a view whose viewport is `breite` wide.
    QRect blase(const QRect &zeile, int breite, const ChatMessage &nachricht, bool eigene) const;
    /// "dd.MM. HH:mm" in local time.
    static QString zeitText(const QDateTime &at);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Masse
    {
        QSize blase;
        QRect text; ///< relative to the bubble's top left
    };
    /// The sizes of `nachricht` in a view `breite` wide, measured once per width and text.
    const Masse &masse(int breite, const ChatMessage &nachricht) const;
    Masse messen(int breite, const ChatMessage &nachricht) const;

    struct Gemessen
    {
        int breite = 0;
        qsizetype laenge = 0;
        bool anhang = false;
        Masse masse;
    };
    mutable QHash<qint64, Gemessen> m_gemessen;
};

} // namespace tolvek
