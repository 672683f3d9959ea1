#pragma once

#include "core/storage/speicher_orte.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace tolvek {

class LadeRing;
class OrdnerAnsicht;

/// The folder picker: walks the local folders from the storage places and closes with the chosen folder's path, or
/// with nothing when it is left by Back. It only reads folders.
class DirectoryBrowserScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// Opens `start` when it is a folder, else the first storage place, else the working folder.
    explicit DirectoryBrowserScreen(std::optional<QString> start, QWidget *parent = nullptr);

    /// Pushes the picker at `start` and waits for it: the chosen folder, none when it was left without one.
    static QCoro::Task<std::optional<QString>> waehlen(std::optional<QString> start);

    /// The folder shown; none until the first one is open.
    std::optional<QString> offen() const;

Q_SIGNALS:
    /// The user took `pfad`; the page closes right after.
    void gewaehlt(const QString &pfad);

protected:
    void changeEvent(QEvent *event) override;

private:
    /// The permission card above the places, the rescan chip and its ring after them.
    void teileBauen(OrdnerAnsicht &ansicht);
    QCoro::Task<> init(std::optional<QString> start);
    QCoro::Task<> rechtPruefen();
    QCoro::Task<> suchen();
    QCoro::Task<> rechtErbitten();
    void nehmen();
    void chipsBauen();
    void zeigen();
    void retranslate();

    QList<SpeicherOrt> m_orte;
    bool m_recht = true;
    bool m_sucht = false;

    QPushButton *m_dieser;
    QWidget *m_rechtKarte = nullptr;
    QLabel *m_rechtText = nullptr;
    QPushButton *m_rechtKnopf = nullptr;
    QAbstractButton *m_neuSuchen = nullptr;
    LadeRing *m_ring = nullptr;
    OrdnerAnsicht *m_ansicht = nullptr;
};

} // namespace tolvek
