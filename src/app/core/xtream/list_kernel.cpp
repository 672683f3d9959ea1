#include "core/xtream/list_kernel.h"

#include <simdjson.h>

#include <array>
#include <cstring>

namespace tolvek::list_kernel {

// Each kernel's readers, built from list_kernel_reader.cpp.
namespace builtin {
const Kernel &kernel();
}
#ifdef TOLVEK_X86_LIST_KERNELS
namespace westmere {
const Kernel &kernel();
}
namespace haswell {
const Kernel &kernel();
}
namespace icelake {
const Kernel &kernel();
}
#endif

const Kernel &activeKernel()
{
    // The JSON reader picks its active implementation from what the processor offers (or what
    // SIMDJSON_FORCE_IMPLEMENTATION names); the readers follow it, so that both stages of a parse run the
    // same kernel.
    const simdjson::implementation *active = simdjson::get_active_implementation();
    const std::array kernels{
#ifdef TOLVEK_X86_LIST_KERNELS
        &icelake::kernel(), &haswell::kernel(), &westmere::kernel(),
#endif
        &builtin::kernel()};
    if (active && active->supported_by_runtime_system()) {
        const std::string &name = active->name();
        for (const Kernel *kernel : kernels) {
            if (name == kernel->name)
                return *kernel;
        }
    }
    return builtin::kernel();
}

} // namespace tolvek::list_kernel
