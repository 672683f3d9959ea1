#pragma once

#include <QLabel>

namespace tolvek {

/// The root of the settings tree. Plain default until the settings screens exist.
class SettingsScreen : public QLabel
{
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr) : QLabel(QStringLiteral("Tolvek"), parent)
    {
        setObjectName(QStringLiteral("SettingsScreen"));
        setAlignment(Qt::AlignCenter);
    }
};

} // namespace tolvek
