#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QAbstractButton;

namespace tolvek {

/// The button ("extern-player") that hands the current stream to another player application. It stays hidden
/// while the number of such applications is unknown or 0, or while there is no stream address; compact, it is
/// an icon button, else an outlined button with its label, both in a focus ring. When the hand-over fails, a
/// notice says there is no external player.
class ExternerPlayerKnopf : public QWidget
{
    Q_OBJECT
public:
    using Anzahl = std::function<QCoro::Task<int>()>;
    using Oeffnen =
        std::function<QCoro::Task<bool>(QString address, std::chrono::milliseconds position, QString label)>;

    /// `anzahl` and `oeffnen` default to `ExternerPlayer`'s.
    ExternerPlayerKnopf(bool compact, QString address, QString label, std::chrono::milliseconds startPosition,
                        QWidget *parent = nullptr, Anzahl anzahl = {}, Oeffnen oeffnen = {});

    /// What plays now: the address handed over, the label for the log and where to start (zero when unknown).
    void setStream(QString address, QString label, std::chrono::milliseconds startPosition);

    QAbstractButton *button() const { return m_button; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> frageAnzahl();
    QCoro::Task<> druck();
    void refresh();

    bool m_compact;
    QString m_address;
    QString m_label;
    std::chrono::milliseconds m_startPosition;
    Anzahl m_anzahl;
    Oeffnen m_oeffnen;
    std::optional<int> m_players;
    QAbstractButton *m_button;
};

} // namespace tolvek
