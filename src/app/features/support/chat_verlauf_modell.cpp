/*
 * Holds one conversation as a flat list that grows only at its end. `anhaengen` lets in just the
 * ids above `letzteId`, so the ids rise strictly from row to row and the last row is also the
 * newest message.
 */
#include "features/support/chat_verlauf_modell.h"

#include "features/shared/focus_node.h"

namespace tolvek {

ChatVerlaufModell::ChatVerlaufModell(bool supporterSicht, QObject *parent)
    : QAbstractListModel(parent), m_supporterSicht(supporterSicht)
{}

int ChatVerlaufModell::rowCount(const QModelIndex &parent) const
{
    // A list row has no children, hence 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_nachrichten.size());
}

QVariant ChatVerlaufModell::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_nachrichten.size())
        return {};
    const ChatMessage &n = m_nachrichten.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The whole body, uncut; shortening is left to whoever shows it.
        return n.body;
    case NachrichtRolle:
        return QVariant::fromValue(n);
    case EigeneRolle:
        return eigene(n);
    case IdRolle:
        return n.id;
    case kRowKeyRole:
        return QStringLiteral("nachricht-%1").arg(n.id);
    default:
        return {};
    }
}

int ChatVerlaufModell::anhaengen(const QList<ChatMessage> &neue)
{
    // The server answers everything after the newest id asked for; anything not newer than what is shown came twice.
    QList<ChatMessage> dazu;
    // The bound moves with each message taken, so repeats within `neue` drop out too: with 7
    // shown, the ids 6, 8, 8, 9 append 8 and 9. `neue` must be in rising order, as 9 before 8
    // would lose 8.
    qint64 letzte = letzteId();
    for (const ChatMessage &n : neue) {
        if (n.id <= letzte)
            continue;
        dazu.append(n);
        letzte = n.id;
    }
    if (dazu.isEmpty())
        return 0;
    const int anfang = int(m_nachrichten.size());
    // The last row is inclusive: 3 messages added to 10 announce the rows 10 to 12. An empty batch
    // has to return before this, since its range would end before it begins.
    beginInsertRows({}, anfang, anfang + int(dazu.size()) - 1);
    m_nachrichten.append(dazu);
    endInsertRows();
    return int(dazu.size());
}

qint64 ChatVerlaufModell::letzteId() const
{
    // 0 stands for "nothing yet", so a first message needs an id above 0 to be taken.
    return m_nachrichten.isEmpty() ? 0 : m_nachrichten.last().id;
}

} // namespace tolvek
