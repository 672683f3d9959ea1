#pragma once

#include <QObject>

namespace tolvek {

class HomeShell;

/// What the home shell announces by itself: a new message of support (the support notice) after the shell's
/// first frame, on every return of the application to the foreground and on every report of the unread counter.
class ShellHinweise : public QObject
{
public:
    explicit ShellHinweise(HomeShell *shell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void supportHinweis();

    HomeShell *m_shell;
    bool m_gezeigt = false;
};

} // namespace tolvek
