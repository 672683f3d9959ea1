#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace tolvek {

class FocusWrap;
class OrdnerModell;
class ZeilenListe;

/// The application's own browser over the local storage: walks the folders from the storage places and closes with
/// one chosen file of the given extensions, or, picking a folder, with the folder shown (its files are listed but
/// cannot be chosen). Back closes it with nothing. It only reads the disk.
class FileBrowserScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// `extensions` in lower case without the dot.
    FileBrowserScreen(QStringList extensions, const QString &title, bool pickFolder, QWidget *parent = nullptr);

    /// Pushes the browser and waits for it: the chosen path, none when it was left without one.
    static QCoro::Task<std::optional<QString>> waehlen(QStringList extensions, QString title, bool pickFolder);

    /// The folder shown; none until the first listing ended.
    std::optional<QString> offen() const { return m_offen; }

Q_SIGNALS:
    /// The user chose `pfad`; the page closes right after.
    void gewaehlt(const QString &pfad);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> boot();
    QCoro::Task<> oeffnen(QString ordner);
    void nehmen(const QString &pfad);
    void chipsBauen();
    void zeigen();
    void retranslate();

    const QStringList m_endungen;
    const bool m_ordnerWahl;
    std::optional<QString> m_offen;
    QStringList m_unterordner;
    QStringList m_dateien;
    QStringList m_wurzeln;
    bool m_nichtLesbar = false;
    /// Counts listings, so that only the last one asked for is shown.
    quint64 m_listung = 0;

    QLabel *m_pfad;
    QLabel *m_fehler;
    QWidget *m_chips;
    QHBoxLayout *m_chipReihe;
    QList<QPointer<QWidget>> m_wurzelChips;
    OrdnerModell *m_modell;
    ZeilenListe *m_liste;
    FocusWrap *m_gruppe;
};

} // namespace tolvek
