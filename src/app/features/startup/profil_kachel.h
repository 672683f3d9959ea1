#pragma once

#include "core/profiles/profile.h"

#include <QAbstractButton>

namespace tolvek {

/// One profile of the profile picker: its picture, a lock badge at the picture's lower right when the profile has
/// a PIN and a child badge at its lower left for a kids profile, and its name below. OK, Space or a click choose
/// it; arrows pass on to the picker.
class ProfilKachel : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal kAvatar = 44;
    static constexpr int kBreite = 136;

    ProfilKachel(const Profile &profil, QWidget *parent = nullptr);

    const QString &profilId() const { return m_id; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_id;
};

} // namespace tolvek
