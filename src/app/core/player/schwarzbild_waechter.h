#pragma once

namespace tolvek {

/// Judges from the picture watch whether a stream shows only a black picture. This system has no detector:
/// the check answers no, so "VIDEO_DECODING_STALLED" is never reported here.
class SchwarzbildWaechter
{
public:
    /// A new stream.
    void neu() { m_schwarz = false; }
    /// One window of the picture watch: frames drawn, its length and how far playback moved.
    bool pruefe(int bilder, qint64 fensterMs, qint64 fortschrittMs, bool buffering, bool playing)
    {
        (void)bilder, (void)fensterMs, (void)fortschrittMs, (void)buffering, (void)playing;
        return m_schwarz;
    }
    bool schwarz() const { return m_schwarz; }

private:
    bool m_schwarz = false;
};

} // namespace tolvek
