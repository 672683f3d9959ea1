#pragma once

#include "core/models/radio_station.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace tolvek {

class Scheduler;

/// What the add screen shows: the chosen category or the name search, the directory's answer for it and the group
/// that stations added from it go into. A changed search text waits 600 ms for the next key before it loads;
/// answers of an older load are dropped.
class RadioAddState : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kWarteMs = 600;
    /// A search text shorter than this keeps the category's stations.
    static constexpr int kMindestZeichen = 2;

    enum class Stand { laedt, fehler, fertig };

    explicit RadioAddState(Scheduler &scheduler, QObject *parent = nullptr);

    QString kategorie() const { return m_kategorie; }
    QString suchtext() const { return m_suchtext; }
    /// "Suche: <text>" for a name search, else the category's label.
    QString zielGruppe() const;

    Stand stand() const { return m_stand; }
    const QList<RadioStation> &stations() const { return m_stations; }
    QString fehler() const { return m_fehler; }
    /// The directory's host that failed last.
    QString fehlerHost() const { return m_fehlerHost; }

    /// Every change of the field's text: the search runs 600 ms after the last one, with the trimmed text.
    void textGeaendert(const QString &text);
    /// Selects the category, clears the search and loads.
    void waehleKategorie(const QString &id);
    /// Loads what the category or the search asks for (first show and retry).
    QCoro::Task<> laden();

signals:
    void geaendert();

private:
    Scheduler &m_scheduler;
    QString m_kategorie = QStringLiteral("de");
    QString m_suchtext;
    Stand m_stand = Stand::laedt;
    QList<RadioStation> m_stations;
    QString m_fehler;
    QString m_fehlerHost;
    quint64 m_anfrage = 0;
    quint64 m_tipp = 0;
};

} // namespace tolvek
