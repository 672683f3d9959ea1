#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>

class QLabel;
class QPushButton;

namespace tolvek {

class AuswahlChip;
class L;
class SchiebeRegler;
class SettingsRow;

/// The player's start buffer: automatic (learned per line, for live TV and for films apart) or a fixed number of
/// seconds. The values are taken once when the page opens; every change is stored at once without waiting.
class BufferSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// The slider's range and the chips.
    static constexpr int kReglerMin = 4;
    static constexpr int kReglerMax = 60;
    static constexpr int kChips[] = {5, 10, 20, 30, 45, 60};

    explicit BufferSettingsScreen(QWidget *parent = nullptr);

    /// The hint for a fixed buffer of `sekunden`.
    static QString hinweis(const L &texte, int sekunden);

protected:
    void changeEvent(QEvent *event) override;

private:
    void save();
    QCoro::Task<> reset();
    void aufbauen();

    bool m_auto;
    double m_secs;

    QLabel *m_intro;
    SettingsRow *m_schalter;
    QWidget *m_gelernt;
    QLabel *m_gelerntTitel;
    QLabel *m_liveName;
    QLabel *m_liveWert;
    QLabel *m_vodName;
    QLabel *m_vodWert;
    QLabel *m_gelerntHinweis;
    QPushButton *m_zuruecksetzen;
    QWidget *m_fest;
    QLabel *m_menge;
    QLabel *m_festHinweis;
    SchiebeRegler *m_regler;
    QLabel *m_reglerWert;
    QList<AuswahlChip *> m_chips;
};

} // namespace tolvek
