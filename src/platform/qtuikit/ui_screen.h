#pragma once

#include "geometry.h"

#include <QSizeF>
#include <QStringList>

namespace velmorant::platform::uik {

enum class UserInterfaceIdiom { phone, pad };

/// The device the app runs on, as the screens see it: a fixed profile rather than the desktop's monitor,
/// so that layouts are those of the phone or tablet. Tests set another profile.
struct DeviceProfile
{
    QSizeF bounds; // points
    qreal scale = 1;
    EdgeInsets safeAreaInsets;
    UserInterfaceIdiom idiom = UserInterfaceIdiom::phone;
    QStringList preferredLanguages {QStringLiteral("en")};

    static DeviceProfile phone(); // 375 x 667, status bar 20
    static DeviceProfile smallPhone(); // 320 x 568
    static DeviceProfile pad(); // 768 x 1024

    /// The profile the app runs as: the phone, or the tablet when DeviceVariable is "tablet". Another
    /// value is logged and gives the phone.
    static DeviceProfile fromEnvironment();
};

/// The variable that chooses the device the app runs as: "phone" (the default) or "tablet".
inline constexpr char DeviceVariable[] = "VELMORANT_DEVICE";

class UIScreen
{
public:
    static QRectF bounds();
    static qreal scale();
    static EdgeInsets safeAreaInsets();
};

class UIDevice
{
public:
    static UserInterfaceIdiom userInterfaceIdiom();
    static QStringList preferredLanguages();
    static const DeviceProfile &profile();
    /// Sets the profile for the process, before the first window is made (the app, from the environment;
    /// tests, as they need).
    static void setProfile(const DeviceProfile &profile);
};

} // namespace velmorant::platform::uik
