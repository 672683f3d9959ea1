#pragma once

#include "core/support/chat_thread.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>

namespace tolvek {

/// The inbox's threads; the list is replaced as a whole by each refresh.
class SupporterThreadModell : public QAbstractListModel
{
public:
    enum Rolle {
        TitelRolle = Qt::UserRole + 1, ///< the display name on one line, else "Customer <first 8 of the key>"
        UntertitelRolle,               ///< the last message's start on one line, after the expiry when it is near
        BaldRolle,                     ///< the line expires soon
        UngelesenRolle,
        AblaufRolle, ///< "Line expires: <date>" for the warning's tooltip
    };

    /// `seite` gives the texts their language and owns the model.
    SupporterThreadModell(std::function<qint64()> jetzt, QWidget *seite);

    void setThreads(QList<ChatThread> threads);
    const ChatThread &thread(int zeile) const { return m_threads.at(zeile); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    /// The expiry as "d.M.yyyy" in local time.
    static QString ablaufText(qint64 expiresAt);

private:
    std::function<qint64()> m_jetzt;
    QWidget *m_seite;
    QList<ChatThread> m_threads;
};

/// One thread as a row: an avatar with the unread count as a badge, the title with an orange warning when the line
/// expires soon, and the subtitle on one line; the focused row wears the focus ring.
class SupporterThreadZeile : public QStyledItemDelegate
{
public:
    static constexpr int kHoehe = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace tolvek
