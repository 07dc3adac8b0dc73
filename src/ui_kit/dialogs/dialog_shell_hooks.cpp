/*
 * Keeps one process-wide set of shell hooks, built empty on first use. install swaps in a new set
 * and returns the old one, so a test can put it back.
 */
#include "dialog_shell_hooks.h"

#include <utility>

namespace velmorant {

namespace {
DialogShellHooks &hooks()
{
    static DialogShellHooks instance;
    return instance;
}
} // namespace

const DialogShellHooks &DialogShellHooks::installed()
{
    return hooks();
}

DialogShellHooks DialogShellHooks::install(DialogShellHooks replacement)
{
    return std::exchange(hooks(), std::move(replacement));
}

} // namespace velmorant
