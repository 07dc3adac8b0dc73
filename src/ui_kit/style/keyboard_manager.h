#pragma once

namespace velmorant {

/// The keyboard-avoidance manager: the app only switches its shared instance on at launch. A desktop
/// keyboard covers nothing, so on this platform it is the switch and no more. Main thread only.
class KeyboardManager
{
public:
    static KeyboardManager &shared();
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    bool m_enabled = false;
};

} // namespace velmorant
