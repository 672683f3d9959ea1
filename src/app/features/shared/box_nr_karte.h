#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace tolvek {

class FernConfigService;

/// The card with this device's box number, under which the seller pushes its configuration. While it is part
/// of a screen it counts as a watcher of the remote-configuration service, which then polls every 5 seconds.
class BoxNrKarte : public QFrame
{
    Q_OBJECT
public:
    explicit BoxNrKarte(QWidget *parent = nullptr);
    BoxNrKarte(FernConfigService &dienst, QWidget *parent);
    ~BoxNrKarte() override;

private:
    void aktualisieren();

    FernConfigService &m_dienst;
    QLabel *m_hinweis;
    QLabel *m_nummer;
    QWidget *m_kreisel;
    QPushButton *m_erneut;
};

} // namespace tolvek
