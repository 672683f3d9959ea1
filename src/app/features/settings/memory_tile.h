#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tolvek {

class BildCache;
class Scheduler;

/// The support group's card on memory: how much the process holds and how full the picture cache is, refreshed
/// every 5 seconds while it is shown, and a button that frees the picture memory at once through the memory janitor.
class MemoryTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kTaktMs = 5000;
    static constexpr qint64 kHinweisMs = 2000;

    /// Null arguments take the program's timers, picture cache and resident-memory reader.
    explicit MemoryTile(QWidget *parent = nullptr, Scheduler *scheduler = nullptr, BildCache *cache = nullptr,
                        std::function<qint64()> rssMb = {});

    /// The line of figures as shown now.
    QString zeile() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    void takt(quint64 serie);
    void aufraeumen();

    Scheduler &m_scheduler;
    BildCache &m_cache;
    std::function<qint64()> m_rssMb;
    QLabel *m_titel;
    QLabel *m_zeile;
    QPushButton *m_aufraeumen;
    /// The series of the running refresh; a tick of an older one does nothing.
    quint64 m_serie = 0;
};

} // namespace tolvek
