#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

namespace tolvek {

class LadeRing;
class TextLabel;

/// The episodes of a downloaded series, in ascending order, each a `RecordingTile`; no owner filter applies here.
class SeriesRecordingsScreen : public QWidget
{
    Q_OBJECT
public:
    SeriesRecordingsScreen(QString folder, QWidget *parent = nullptr,
                           std::function<void(const QString &)> abspielen = {});

    bool fertig() const { return m_fertig; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> laden();

    QString m_folder;
    std::function<void(const QString &)> m_abspielen;
    QWidget *m_liste;
    LadeRing *m_ring;
    TextLabel *m_leer;
    quint64 m_ladung = 0;
    bool m_fertig = false;
    bool m_fokussiert = false;
};

} // namespace tolvek
