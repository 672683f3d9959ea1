#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace tolvek {

class SettingsRow;

/// Chooses the folder that recordings and downloads go into. A folder is taken only after a file could really be
/// written into it: a folder that opens is not always writable (sticks and cards without the permission).
class RecordingsSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// Whether a file can be written into the folder; creates it when missing.
    using Schreibprobe = std::function<QCoro::Task<bool>(QString ordner)>;

    /// Without a probe: `SpeicherOrte::schreibbar`.
    explicit RecordingsSettingsScreen(QWidget *parent = nullptr, Schreibprobe probe = {});

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> pickRecordingsDir();
    QCoro::Task<> resetDir();
    QCoro::Task<> ablehnen(QString pfad);
    /// Stores `pfad` (none: the default folder) and shows what is in effect afterwards.
    QCoro::Task<> speichern(std::optional<QString> pfad);
    void retranslate();

    Schreibprobe m_probe;
    /// The folder shown: none is the default folder.
    std::optional<QString> m_pfad;
    bool m_waehlt = false;
    SettingsRow *m_ort;
    SettingsRow *m_waehlen;
    SettingsRow *m_zurueck;
    QLabel *m_hinweis;
};

} // namespace tolvek
