#pragma once

namespace tolvek {

/// The process-wide instance of a service that another part of the program (or a test) replaces. The class itself
/// is the plain default; the owner installs its implementation at start, a test its fake.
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
