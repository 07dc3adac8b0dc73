/*
 * Keeps one shared Appearance for the process and restores its defaults on reset.
 */
#include "appearance.h"

namespace velmorant::platform::uik {

Appearance &Appearance::shared()
{
    static Appearance appearance;
    return appearance;
}

void Appearance::reset()
{
    // Assigns over the same instance, so references already taken from shared() stay valid.
    shared() = Appearance();
}

} // namespace velmorant::platform::uik
