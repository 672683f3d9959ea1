// The recorder module: the program's microphone on Qt Multimedia, loaded when the first voice message is recorded.

#include "core/support/audio_rekorder.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPromise>
#include <QUrl>

#include <memory>

namespace tolvek {

namespace {

// Records the default microphone into an MPEG-4 file with AAC sound, one recording at a time. Each
// start builds fresh Qt objects, and stopping yields the path through a future once the recorder
// has really stopped.
class QtAudioRekorder final : public AudioRekorder
{
public:
    bool erlaubt() override { return !QMediaDevices::defaultAudioInput().isNull(); }

    QString starten(const QString &pfad) override
    {
        m_eingang = std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput());
        m_sitzung = std::make_unique<QMediaCaptureSession>();
        m_rekorder = std::make_unique<QMediaRecorder>();
        m_sitzung->setAudioInput(m_eingang.get());
        m_sitzung->setRecorder(m_rekorder.get());
        QMediaFormat format(QMediaFormat::MPEG4);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        m_rekorder->setMediaFormat(format);
        m_rekorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        // 48'000 bits a second are 6'000 bytes, so a minute of speech takes about 360 kB.
        m_rekorder->setAudioBitRate(48'000);
        m_rekorder->setAudioSampleRate(44'100);
        m_rekorder->setAudioChannelCount(1);
        m_rekorder->setOutputLocation(QUrl::fromLocalFile(pfad));
        m_rekorder->record();
        // Catches only errors known by the time record() returns; an empty result means none was.
        if (m_rekorder->error() != QMediaRecorder::NoError)
            return m_rekorder->errorString();
        return {};
    }

    QFuture<QString> stoppen() override
    {
        auto promise = std::make_shared<QPromise<QString>>();
        promise->start();
        QFuture<QString> future = promise->future();
        QMediaRecorder *rekorder = m_rekorder.get();
        // No state change would follow here, so the future is finished at once: with an empty path
        // if nothing was ever started, else with the last file's.
        if (!rekorder || rekorder->recorderState() == QMediaRecorder::StoppedState) {
            promise->addResult(rekorder ? rekorder->actualLocation().toLocalFile() : QString());
            promise->finish();
            return future;
        }
        const auto fertig = [promise, rekorder] {
            // Both signals below can arrive; the first finishes the promise and later ones must
            // not touch it.
            if (promise->future().isFinished())
                return;
            promise->addResult(rekorder->actualLocation().toLocalFile());
            promise->finish();
        };
        // Connected before stop(), because the state may change during that very call.
        QObject::connect(rekorder, &QMediaRecorder::recorderStateChanged, rekorder,
                         [fertig](QMediaRecorder::RecorderState zustand) {
                             if (zustand == QMediaRecorder::StoppedState)
                                 fertig();
                         });
        // An error ends the wait too, so a returned path does not prove a complete recording.
        QObject::connect(rekorder, &QMediaRecorder::errorOccurred, rekorder, [fertig] { fertig(); });
        rekorder->stop();
        return future;
    }

    ~QtAudioRekorder() override
    {
        if (m_rekorder)
            m_rekorder->stop();
    }

private:
    // The session holds bare pointers to the other two; ownership stays with these members.
    std::unique_ptr<QAudioInput> m_eingang;
    std::unique_ptr<QMediaCaptureSession> m_sitzung;
    std::unique_ptr<QMediaRecorder> m_rekorder;
};

} // namespace

} // namespace tolvek

// C linkage keeps the symbol name unmangled for lookup at run time; the caller owns the returned
// object.
extern "C" __attribute__((visibility("default"))) tolvek::AudioRekorder *tolvek_audio_recorder_v1()
{
    return new tolvek::QtAudioRekorder;
}
