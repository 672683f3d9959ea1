#pragma once

#include "core/utils/seam.h"

#include <QString>
#include <QWidget>

namespace tolvek {

/// A band of the support marquee that a player lays across the top of its video. Texts may run on it only while
/// it is active (the player sets it from its playing flag).
class LaufschriftBand : public QWidget
{
public:
    explicit LaufschriftBand(QWidget *parent = nullptr) : QWidget(parent) {}
    virtual void setAktiv(bool aktiv) { m_aktiv = aktiv; }
    bool aktiv() const { return m_aktiv; }

private:
    bool m_aktiv = false;
};

/// The support marquee. Plain default until the support screens exist: its bands stay empty and no text is
/// shown.
class SupportLaufschrift : public Seam<SupportLaufschrift>
{
public:
    virtual ~SupportLaufschrift() = default;
    /// Shows `text` on the newest active band; false when none is on screen.
    virtual bool zeigen(const QString &text)
    {
        Q_UNUSED(text);
        return false;
    }
    /// A band for the top edge of a video, inactive at first. Plain default: an empty band of no height that
    /// lets every pointer event through.
    virtual LaufschriftBand *band(QWidget *parent)
    {
        auto *band = new LaufschriftBand(parent);
        band->setObjectName(QStringLiteral("support-laufschrift"));
        band->setAttribute(Qt::WA_TransparentForMouseEvents);
        return band;
    }
};

} // namespace tolvek
