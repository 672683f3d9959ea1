#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QLabel;

namespace tolvek {

class L;
class SettingsRow;

/// The picture size of playback: automatic, full, 75 % or 50 %. In automatic mode it also reports the pixel rates
/// the player has learned on this device.
class VideoScaleScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// The options in the order shown.
    static constexpr double kWerte[] = {0.0, 1.0, 0.75, 0.5};

    explicit VideoScaleScreen(QWidget *parent = nullptr);

    /// The short text of a stored scale: 0 is automatic, 1 full size, 0.75 "75 %", any other value "50 %".
    static QString label(const L &texte, double scale);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> waehlen(double wert);
    void aufbauen();

    QLabel *m_intro;
    QLabel *m_messung;
    QList<SettingsRow *> m_karten;
};

} // namespace tolvek
