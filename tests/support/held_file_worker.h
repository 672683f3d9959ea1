#pragma once

#include "core/utils/safe_file.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QSemaphore>
#include <QString>

#include <optional>

namespace tolvek::test {

/// Holds the file worker in the rename of a write of its own (a file "gehalten" in `folder`), so that the file work
/// queued meanwhile waits until `release`: a test sees what a caller does while its save has not finished.
class HeldFileWorker final : public SafeFileCalls
{
public:
    explicit HeldFileWorker(const QString &folder) : m_gate(folder + QStringLiteral("/gehalten"))
    {
        Seam<SafeFileCalls>::install(this);
        m_write.emplace(writeSafe(m_gate, QStringLiteral("x")));
        m_inRename.acquire();
    }
    HeldFileWorker(const HeldFileWorker &) = delete;
    HeldFileWorker &operator=(const HeldFileWorker &) = delete;
    ~HeldFileWorker() override
    {
        release();
        Seam<SafeFileCalls>::install(nullptr);
    }
    bool renameOver(const QString &from, const QString &to) override
    {
        if (to == m_gate) {
            m_inRename.release();
            m_open.acquire();
        }
        return SafeFileCalls::renameOver(from, to);
    }
    /// Lets the queued file work run.
    void release()
    {
        if (!m_write)
            return;
        m_open.release();
        (void)QCoro::waitFor(std::move(*m_write));
        m_write.reset();
    }

private:
    QString m_gate;
    QSemaphore m_inRename;
    QSemaphore m_open;
    std::optional<QCoro::Task<bool>> m_write;
};

} // namespace tolvek::test
