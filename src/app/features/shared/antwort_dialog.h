#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPromise>
#include <QString>

#include <optional>

namespace tolvek {

/// A modal dialog that answers a text once: the one it is given, or none when it closes without one (Back,
/// Escape, reject) or is deleted first.
class AntwortDialog : public QDialog
{
public:
    explicit AntwortDialog(QWidget *parent, Qt::WindowFlags flags = {});
    ~AntwortDialog() override;

    /// Opens `dialog` window-modal and awaits its answer; the dialog is deleted afterwards.
    static QCoro::Task<std::optional<QString>> oeffneUndWarte(AntwortDialog *dialog);

    void done(int ergebnis) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    /// The first answer counts; later ones change nothing.
    void antworte(std::optional<QString> text);

private:
    QPromise<std::optional<QString>> m_promise;
    bool m_beantwortet = false;
};

} // namespace tolvek
