#pragma once

namespace tolvek {

/// The process-wide instance of a service whose full implementation belongs to a later subsystem. The
/// class itself is the plain default; the owning subsystem (or a test) installs its implementation.
template <class T> class Seam
{
public:
    static T &instance() { return current() ? *current() : plain(); }
    /// Installs `impl` as the instance; nullptr restores the plain default.
    static void install(T *impl) { current() = impl; }

private:
    static T *&current()
    {
        static T *installed = nullptr;
        return installed;
    }
    static T &plain()
    {
        static T fallback;
        return fallback;
    }
};

} // namespace tolvek
