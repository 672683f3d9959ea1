#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolvek {

/// The collect section of the film-metadata page: its title and hint, then the button that starts the full
/// collection after asking, or, while a film-data pass runs (started here or anywhere else), that pass's progress
/// and a Stop button. A collection started here is not started twice.
class TmdbSammelBereich : public QWidget
{
    Q_OBJECT
public:
    explicit TmdbSammelBereich(QWidget *parent = nullptr);

    /// A collection started from this section is under way.
    bool laeuft() const { return m_laeuft; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> start();
    void setLaeuft(bool an);
    /// Shows the button or the running pass, as the film-data collector's progress says.
    void zeigen();
    void texteSetzen();

    bool m_laeuft = false;
    QLabel *m_titel;
    QLabel *m_hinweis;
    QPushButton *m_holen;
    QProgressBar *m_wartet;
    QWidget *m_lauf;
    QProgressBar *m_balken;
    QLabel *m_zaehler;
    QPushButton *m_stop;
};

} // namespace tolvek
