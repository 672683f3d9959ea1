/*
 * Supplies the inbox's rows and draws them. The model holds the threads and turns each into ready
 * texts and flags by role; the delegate reads only those roles and paints the row by hand. Whether
 * a line expires soon is worked out from the injected clock on each data() call, so title warning,
 * subtitle and tooltip follow the same rule and can change without a new list. Long names and
 * messages are cut in the model, before the delegate measures them.
 */
#include "features/support/supporter_thread_liste.h"

#include "core/config/app_theme.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/support/lange_nachricht.h"
#include "l10n/app_localizations.h"

#include <QDateTime>
#include <QPainter>

namespace tolvek {

namespace {

constexpr int kAvatar = 40;
// The space at the row's left and right edge. With the row height of 64, the 40 pixel avatar also
// has 12 above and below it.
constexpr int kRand = 12;
/// More than the widest row shows on one line: the name and the message are cut there before anything measures
/// them, however long they came.
constexpr qsizetype kZeilenZeichen = 400;
const QColor kOrange(0xFF, 0x98, 0x00);

} // namespace

SupporterThreadModell::SupporterThreadModell(std::function<qint64()> jetzt, QWidget *seite)
    : QAbstractListModel(seite), m_jetzt(std::move(jetzt)), m_seite(seite)
{}

// A reset makes views forget their current index, so the caller has to restore the selection
// afterwards.
void SupporterThreadModell::setThreads(QList<ChatThread> threads)
{
    beginResetModel();
    m_threads = std::move(threads);
    endResetModel();
}

int SupporterThreadModell::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_threads.size());
}

QString SupporterThreadModell::ablaufText(qint64 expiresAt)
{
    return QDateTime::fromSecsSinceEpoch(expiresAt).toLocalTime().toString(QStringLiteral("d.M.yyyy"));
}

QVariant SupporterThreadModell::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_threads.size())
        return {};
    const ChatThread &t = m_threads.at(index.row());
    const L l = L::of(m_seite);
    const bool bald = t.expiringSoon(m_jetzt());
    switch (role) {
    case Qt::DisplayRole:
    case TitelRolle:
        // Without a name, the first 8 characters of the key tell customers apart: "abcdefghijk"
        // gives "abcdefgh".
        return t.displayName.isEmpty() ? l.supCustomerFallback(t.accountKey.left(8))
                                       : einzeilig(t.displayName, kZeilenZeichen);
    case UntertitelRolle: {
        const QString letzte = einzeilig(t.lastBody, kZeilenZeichen);
        return bald ? l.supExpirySubtitle(ablaufText(t.expiresAt), letzte) : letzte;
    }
    case BaldRolle:
        return bald;
    case UngelesenRolle:
        return t.unread;
    case AblaufRolle:
    case Qt::ToolTipRole:
        // An empty QVariant means no tooltip for lines that are not about to expire.
        return bald ? QVariant(l.supLineExpires(ablaufText(t.expiresAt))) : QVariant();
    case kRowKeyRole:
        // Names the row by its account, so the key stays the same when a refresh moves the thread.
        return QStringLiteral("thread-") + t.accountKey;
    default:
        return {};
    }
}

QSize SupporterThreadZeile::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), kHoehe};
}

void SupporterThreadZeile::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view paints its rows with one painter, so pen, brush, font and render hint are restored
    // at the end, else they would leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const QColor text = AppAccent::textColor();
    QColor leise = text;
    leise.setAlphaF(0.7f);

    // The avatar with its badge.
    const QRectF avatar(r.left() + kRand, r.center().y() - kAvatar / 2.0, kAvatar, kAvatar);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 30));
    painter->drawEllipse(avatar);
    paintMaterialSymbol(*painter, avatar.adjusted(8, 8, -8, -8), MaterialSymbol::face, text);
    const int ungelesen = index.data(SupporterThreadModell::UngelesenRolle).toInt();
    if (ungelesen >= 1) {
        // Up to 99 the number is shown as it is; 100 and more become "99+", which bounds the
        // badge's width.
        const QString zahl = ungelesen > 99 ? QStringLiteral("99+") : QString::number(ungelesen);
        QFont klein = textFont(TextStyle::caption);
        klein.setBold(true);
        // At least as wide as its height of 18, so with the corner radius of 9 a single digit sits
        // in a circle; longer texts get 8 pixels of room.
        const int breite = std::max(18, QFontMetrics(klein).horizontalAdvance(zahl) + 8);
        // The width is subtracted from the left edge, so the right edge stays 6 pixels beyond the
        // avatar and a wider badge grows to the left.
        const QRectF abzeichen(avatar.right() - breite + 6, avatar.top() - 4, breite, 18);
        painter->setBrush(AppAccent::errorColor());
        painter->drawRoundedRect(abzeichen, 9, 9);
        painter->setFont(klein);
        painter->setPen(Qt::white);
        painter->drawText(abzeichen, Qt::AlignCenter, zahl);
    }

    // Title (with the warning) over the subtitle.
    const int links = int(avatar.right()) + 16;
    // In a row from 0 with width 400, the avatar ends at 52, the text starts at 68 and 399 - 12 -
    // 68 leaves 319 pixels.
    const int breite = r.right() - kRand - links;
    QFont titel = textFont(TextStyle::heading);
    const QString titelText = index.data(SupporterThreadModell::TitelRolle).toString();
    painter->setFont(titel);
    painter->setPen(text);
    const QFontMetrics tm(titel);
    const bool bald = index.data(SupporterThreadModell::BaldRolle).toBool();
    // The title takes only the width it needs, so the warning follows right behind it. Of 319
    // pixels, 24 are kept for the 18 pixel symbol and its gap of 6, so a long title is cut at 295
    // and the symbol still fits.
    const int titelBreite = std::min(tm.horizontalAdvance(titelText) + 2, breite - (bald ? 24 : 0));
    const QRect titelRect(links, r.top() + 10, titelBreite, tm.height());
    painter->drawText(titelRect, Qt::AlignLeft | Qt::AlignVCenter,
                      tm.elidedText(titelText, Qt::ElideRight, titelRect.width()));
    if (bald)
        paintMaterialSymbol(*painter, QRectF(titelRect.right() + 6, titelRect.top() + (tm.height() - 18) / 2.0, 18, 18),
                            MaterialSymbol::warning, kOrange);
    const QFont unter = textFont(TextStyle::body);
    const QFontMetrics um(unter);
    painter->setFont(unter);
    painter->setPen(leise);
    const QString untertitel = index.data(SupporterThreadModell::UntertitelRolle).toString().simplified();
    painter->drawText(QRect(links, titelRect.bottom() + 4, breite, um.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      um.elidedText(untertitel, Qt::ElideRight, breite));

    // The divider, and the focus.
    painter->setPen(QColor(255, 255, 255, 25));
    painter->drawLine(QPointF(links, r.bottom() + 0.5), QPointF(r.right() - kRand, r.bottom() + 0.5));
    if (option.state.testFlag(QStyle::State_HasFocus))
        paintFocusRing(*painter, QRectF(r).adjusted(4, 2, -4, -2), 10);
    painter->restore();
}

} // namespace tolvek
