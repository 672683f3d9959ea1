#pragma once

#include <QLabel>

namespace tolvek {

/// The first route: shows the intro and then releases the intro gate. Plain default until the start-up
/// screens exist: the product name, released as soon as it is shown.
class SplashScreen : public QLabel
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

/// The first-run access setup. Plain default until the start-up screens exist.
class SetupScreen : public QLabel
{
    Q_OBJECT
public:
    explicit SetupScreen(QWidget *parent = nullptr);
};

/// The profile choice. Plain default until the start-up screens exist.
class ProfilePickerScreen : public QLabel
{
    Q_OBJECT
public:
    explicit ProfilePickerScreen(QWidget *parent = nullptr);
};

} // namespace tolvek
