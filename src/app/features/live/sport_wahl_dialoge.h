#pragma once

#include "core/models/live_channel.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace tolvek {

class AntwortDialog;

/// The questions the sport guide asks after a tap on a match. Each dialog closes with the requester; the caller
/// opens and awaits it (`AntwortDialog::oeffneUndWarte`).
namespace SportWahlDialoge {

/// Width of the channel questions in logical pixels.
inline constexpr int kBreite = 420;
/// The answer that names the information channel; the others are positions in the offered list.
inline constexpr char16_t kInfo[] = u"info";

/// Which channel to watch (`laeuft`) or to record: the information channel first when there is one, which takes
/// the initial focus only when the match has no channels of its own; else the first channel does. Answers
/// `kInfo` or the channel's position in `sender`.
AntwortDialog *senderWaehlen(QWidget *requester, const QString &titel, bool laeuft, const QList<LiveChannel> &sender,
                             const std::optional<LiveChannel> &info);

/// Which numbered event channel shows the match; the last entry says none and has the initial focus only when
/// there are no event channels. Answers the position in `kanaele`; none for none.
AntwortDialog *eventFrage(QWidget *requester, const QString &titel, const QList<LiveChannel> &kanaele);

/// Whether to schedule the recording that `frage` describes; the main button says when it starts. Answers
/// `kJa` for yes.
AntwortDialog *aufnahmeFrage(QWidget *requester, const QString &titel, const QString &frage, const QString &knopf);
inline constexpr char16_t kJa[] = u"ja";

} // namespace SportWahlDialoge

} // namespace tolvek
