#pragma once

#include <QString>
#include <optional>

namespace tolvek {

/// The settings an engine player reads and the picture loads it learns. The plain default is the
/// settings store; writes are started, not awaited.
class PlayerSettings
{
public:
    virtual ~PlayerSettings() = default;

    /// The start buffer in seconds for live or film use (3 to 120).
    virtual int effectiveBufferSecs(bool live) const;
    /// The picture scale, 0 meaning automatic.
    virtual double videoScale() const;
    /// Whether film players use the safe decoder.
    virtual bool safeFilmDecoder() const;
    /// The learned minimum capability of a decoding path in pixels per second, 0 when none.
    virtual double learnedPixelRateFor(const QString &key) const;
    /// The learned ceiling of a decoding path in pixels per second, 0 when none.
    virtual double pixelObergrenzeFor(const QString &key) const;
    virtual void saveLearnedPixelRate(const QString &key, double rate);
    /// None removes the ceiling.
    virtual void savePixelObergrenze(const QString &key, std::optional<double> ceiling);
};

} // namespace tolvek
