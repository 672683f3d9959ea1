#pragma once

#include "core/support/hilfe_client.h"
#include "features/shared/plakat_bild.h"

namespace tolvek {

/// The address a picture paragraph shows: `url_handy` on a device held upright outside TV mode when it is set, else
/// `url`; an address that does not begin with "http" is a path on `origin`. Empty: the paragraph shows no picture.
QString hilfeBildAdresse(const HilfeClient::Absatz &absatz, bool tvMode, bool hochkant, const QString &origin);

/// The widest the picture at `adresse` is shown: a phone's screenshot ("/handy/" in its address) 320, others 900.
int hilfeBildHoechstBreite(const QString &adresse);

/// A picture of a help page: centred, with rounded corners, at most `hilfeBildHoechstBreite` wide and never wider
/// than its own pixels, its height by its proportions and at most three quarters of the window's. It takes no space
/// until it has arrived, and none when it cannot be had.
class HilfeBild final : public PlakatBild
{
    Q_OBJECT
public:
    static constexpr qreal kEcke = 12;

    HilfeBild(const QString &adresse, QWidget *parent);

    /// Where the picture is drawn, in the widget's coordinates; empty while it has not arrived.
    QRect bildRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage bild() const;
    QSize gezeigteGroesse(int width) const;

    QString m_adresse;
    int m_hoechst;
    int m_pixelBreite;
};

} // namespace tolvek
