#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tolvek {

class AuswahlChip;
class FocusWrap;
class SettingsRow;

/// The form with which the user reports a bug of the application itself: what belongs here and what belongs to
/// the provider (with a way to the support chat), a category, a description and whether the log goes along. It
/// sends through `ReportService`; a sent report turns the form into a thank-you view, a refused one keeps the form
/// with everything typed and shows why.
class ReportScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// The categories: id and their fixed label.
    struct Kategorie
    {
        const char *id;
        const char *label;
    };
    static const QList<Kategorie> &kategorien();

    explicit ReportScreen(QWidget *parent = nullptr);

    QString kategorie() const { return m_kategorie; }
    bool sendetGerade() const { return m_sendet; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    void waehle(const QString &id);
    /// An arrow that a chip left unhandled; true when the group took it.
    bool chipTaste(int key);
    void setSendet(bool an);
    QCoro::Task<> senden();
    QCoro::Task<> tastaturOeffnen();
    QWidget *formular();
    QWidget *dank();

    QString m_kategorie = QStringLiteral("crash");
    bool m_mitLog = true;
    bool m_sendet = false;
    QStackedWidget *m_seiten;
    FocusWrap *m_gruppe;
    QLabel *m_scopeTitel;
    QLabel *m_scopeIn;
    QLabel *m_scopeOut;
    QLabel *m_faustregel;
    QPushButton *m_zumChat;
    QLabel *m_frage;
    QLabel *m_frageHinweis;
    QList<AuswahlChip *> m_chips;
    QPlainTextEdit *m_text;
    SettingsRow *m_log;
    QPushButton *m_senden;
    QProgressBar *m_balken;
    QLabel *m_fuss;
    QLabel *m_dankTitel;
    QLabel *m_dankHinweis;
    QPushButton *m_fertig;
};

} // namespace tolvek
