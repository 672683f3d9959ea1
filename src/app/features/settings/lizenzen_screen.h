#pragma once

#include "core/config/fremde_lizenzen.h"
#include "features/settings/settings_page.h"

class QVBoxLayout;

namespace tolvek {

class L;
class LadeRing;

/// The open-source licence page: the application's name and version, then every notice of this build in the order
/// of registration, each its packages above its text. A long text is a block of its own that the remote scrolls
/// through line by line before the focus goes on to the next one. The notices are read when the page opens, which
/// asks the media libraries about themselves the first time.
class LizenzenScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// The greatest height of a notice's text before it scrolls inside its block.
    static constexpr qreal kBlockHoehe = 300;

    explicit LizenzenScreen(QWidget *parent = nullptr);

    /// The name the settings show for the application: the product name and its tagline in the language of `t`.
    static QString anwendungsName(const L &t);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fuellen();
    void naechsterBlock();
    void retranslate();

    QList<LizenzEintrag> m_eintraege;
    qsizetype m_naechster = 0;
    bool m_fokusGesetzt = false;

    QVBoxLayout *m_spalte;
    LadeRing *m_ring;
    QWidget *m_kopf;
};

} // namespace tolvek
