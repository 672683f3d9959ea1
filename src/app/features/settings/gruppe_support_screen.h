#pragma once

#include "features/settings/settings_page.h"
#include "features/settings/settings_ziele.h"
#include "features/shared/material_symbol.h"

#include <QCoro/QCoroTask>

class QLabel;

namespace tolvek {

class LadeRing;
class MemoryTile;
class Scheduler;
class SettingsRow;
class UpdateService;

/// The settings group for help with the application itself: cards to the bug report, the remote maintenance code and
/// the performance test, the update card (check for an update now, take test versions first) and the memory tile.
class GruppeSupportScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// Null arguments take the program's update service and timers.
    explicit GruppeSupportScreen(QWidget *parent = nullptr, UpdateService *update = nullptr,
                                 Scheduler *scheduler = nullptr);

    /// An update check is running.
    bool prueftGerade() const { return m_pruefen; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    SettingsRow *karte(MaterialSymbol symbol, const QString &name, SettingsZiel ziel);
    QCoro::Task<> nachUpdatesSuchen();
    QCoro::Task<> betaSchalten();
    QCoro::Task<> oeffnen(SettingsZiel ziel, QPointer<SettingsRow> zeile);
    void setPruefen(bool an);

    UpdateService &m_update;
    SettingsRow *m_bericht;
    SettingsRow *m_fernwartung;
    SettingsRow *m_benchmark;
    SettingsRow *m_pruefZeile;
    QLabel *m_pruefSymbol;
    LadeRing *m_pruefRing;
    SettingsRow *m_beta;
    MemoryTile *m_speicher;
    bool m_pruefen = false;
};

} // namespace tolvek
