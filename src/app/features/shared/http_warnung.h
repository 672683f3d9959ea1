#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace tolvek {

class TvTextField;

/// The warning under a server-address field that the address it holds is sent unencrypted: shown while the field
/// is shown and its trimmed text begins with "http://", following every change, typed or set by the on-screen
/// keyboard.
class HttpWarnung : public QWidget
{
    Q_OBJECT
public:
    HttpWarnung(TvTextField *feld, const QString &name, QWidget *parent = nullptr);

    /// Shows or hides the warning for the field's text now; for callers that show or hide the field.
    void folgen();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QPointer<TvTextField> m_feld;
    QLabel *m_text;
};

} // namespace tolvek
