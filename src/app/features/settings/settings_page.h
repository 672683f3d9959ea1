#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tolvek {

/// A page of the settings tree pushed onto the route stack: a title bar (its back arrow for the pointer only), the
/// page's content below it. Back leaves the page; the arrows move the focus inside it.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBarHeight = 56;
    /// The widest the content column grows on large windows.
    static constexpr int kColumnMax = 760;

    explicit SettingsPage(const QString &name, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

protected:
    /// The column under the bar that the page fills.
    QVBoxLayout *body() const { return m_body; }
    /// The bar's row right of the title, for actions.
    QHBoxLayout *barActions() const { return m_actions; }
    /// The bar's back arrow, which leaves the page when it is the top route.
    QToolButton *backButton() const { return m_back; }
    /// A content column as wide as the page allows up to `kColumnMax`, centred, in a scroll area without a frame.
    /// Its own layout is returned in `inner`.
    QWidget *scrollingColumn(QVBoxLayout *&inner);
    /// A muted explanation between rows, named `name`.
    QLabel *hintLabel(const QString &name);

    /// Gives `target` the focus with the page's first frame, the page itself while `target` is hidden: whatever the
    /// focus chain handed a new page when the one below went away was no choice of the user's.
    void focusWithFirstFrame(QWidget *target);

    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_title;
    QToolButton *m_back;
    QVBoxLayout *m_body;
    QHBoxLayout *m_actions;
};

} // namespace tolvek
