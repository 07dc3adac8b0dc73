#pragma once

namespace velmorant::platform::uik {
class UITextField;
class UIToolbar;
} // namespace velmorant::platform::uik

namespace velmorant {

/// The toolbar shown above the keyboard of the text field (its input accessory view), if it has one.
platform::uik::UIToolbar *inputAccessoryView(const platform::uik::UITextField &field);

} // namespace velmorant
