#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace tolvek {

class OrdnerAnsicht;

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
    std::optional<QString> offen() const;

Q_SIGNALS:
    /// The user chose `pfad`; the page closes right after.
    void gewaehlt(const QString &pfad);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> boot();
    void nehmen(const QString &pfad);
    void chipsBauen();
    void retranslate();

    const bool m_ordnerWahl;
    QStringList m_wurzeln;
    OrdnerAnsicht *m_ansicht;
};

} // namespace tolvek
