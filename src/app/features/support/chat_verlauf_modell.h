#pragma once

#include "core/support/support_service.h"

#include <QAbstractListModel>

namespace tolvek {

/// The messages of one conversation, oldest first; it only grows. A message counts as the viewer's own when it
/// comes from the viewer's side: the customer's, or the support side's when a supporter reads.
class ChatVerlaufModell : public QAbstractListModel
{
public:
    enum Rolle {
        NachrichtRolle = Qt::UserRole + 1, ///< the `ChatMessage`
        EigeneRolle,                       ///< written by the viewer's side
        IdRolle,
    };

    explicit ChatVerlaufModell(bool supporterSicht = false, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    /// Appends the messages whose ids are newer than the newest shown; answers how many were appended.
    int anhaengen(const QList<ChatMessage> &neue);
    const ChatMessage &nachricht(int zeile) const { return m_nachrichten.at(zeile); }
    bool eigene(const ChatMessage &nachricht) const { return nachricht.fromSupporter == m_supporterSicht; }
    /// The id of the newest message shown, 0 without one.
    qint64 letzteId() const;

private:
    bool m_supporterSicht;
    QList<ChatMessage> m_nachrichten;
};

} // namespace tolvek

Q_DECLARE_METATYPE(tolvek::ChatMessage)
