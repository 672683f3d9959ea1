#pragma once

#include "core/support/audio_rekorder.h"

#include <QFile>
#include <QFuture>

#include <memory>

namespace tolvek::test {

/// A microphone that "records" `inhalt`: it writes those bytes into the file it was given when it stops. Its state
/// is shared with the test, which keeps it after the recording took the recorder.
class FakeAudioRekorder final : public AudioRekorder
{
public:
    struct Zustand
    {
        bool erlaubt = true;
        QString startFehler;
        QByteArray inhalt = QByteArray(400, 'a');
        QString pfad;
        bool laeuft = false;
        int starts = 0;
        int stopps = 0;
        int lebende = 0;
    };

    explicit FakeAudioRekorder(std::shared_ptr<Zustand> zustand) : m_zustand(std::move(zustand))
    {
        ++m_zustand->lebende;
    }
    ~FakeAudioRekorder() override { --m_zustand->lebende; }

    bool erlaubt() override { return m_zustand->erlaubt; }
    QString starten(const QString &pfad) override
    {
        ++m_zustand->starts;
        if (!m_zustand->startFehler.isEmpty())
            return m_zustand->startFehler;
        m_zustand->pfad = pfad;
        m_zustand->laeuft = true;
        return {};
    }
    QFuture<QString> stoppen() override
    {
        ++m_zustand->stopps;
        if (m_zustand->laeuft) {
            QFile datei(m_zustand->pfad);
            if (datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
                datei.write(m_zustand->inhalt);
        }
        m_zustand->laeuft = false;
        return QtFuture::makeReadyFuture(m_zustand->pfad);
    }

private:
    std::shared_ptr<Zustand> m_zustand;
};

} // namespace tolvek::test
