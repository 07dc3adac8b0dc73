/*
 * Holds the one process-wide set of shell hooks; install swaps new ones in.
 */
#include "shell_hooks.h"

namespace velmorant {

ShellHooks &ShellHooks::shared()
{
    static ShellHooks hooks;
    return hooks;
}

ShellHooks ShellHooks::install(ShellHooks hooks)
{
    std::swap(shared(), hooks);
    return hooks;
}

} // namespace velmorant
