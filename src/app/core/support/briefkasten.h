#pragma once

#include "core/utils/seam.h"

#include <functional>

namespace tolvek {

/// The mailbox poller. Plain default until the support subsystem exists: it keeps its callbacks and never
/// finds a change.
class Briefkasten : public Seam<Briefkasten>
{
public:
    virtual ~Briefkasten() = default;
    void setBeiFernConfig(std::function<void()> callback) { m_fernConfig = std::move(callback); }
    void setBeiChat(std::function<void()> callback) { m_chat = std::move(callback); }

protected:
    std::function<void()> m_fernConfig;
    std::function<void()> m_chat;
};

} // namespace tolvek
