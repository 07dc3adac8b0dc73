/*
 * Keeps one device profile for the whole process, the phone until setProfile replaces it, and the
 * static UIScreen and UIDevice accessors all read it. fromEnvironment maps the device variable to
 * the phone or pad profile. The accessors return copies, except profile(), which returns a
 * reference to the shared profile that a later setProfile overwrites in place.
 */
#include "ui_screen.h"

#include <QLoggingCategory>

namespace velmorant::platform::uik {

namespace {
Q_LOGGING_CATEGORY(lcDevice, "velmorant.device")

DeviceProfile &current()
{
    // A function-local static, made on first use.
    static DeviceProfile profile = DeviceProfile::phone();
    return profile;
}
} // namespace

DeviceProfile DeviceProfile::phone()
{
    return {QSizeF(375, 667), 1, {20, 0, 0, 0}, UserInterfaceIdiom::phone, {QStringLiteral("en")}};
}

DeviceProfile DeviceProfile::smallPhone()
{
    return {QSizeF(320, 568), 1, {20, 0, 0, 0}, UserInterfaceIdiom::phone, {QStringLiteral("en")}};
}

DeviceProfile DeviceProfile::pad()
{
    return {QSizeF(768, 1024), 1, {20, 0, 0, 0}, UserInterfaceIdiom::pad, {QStringLiteral("en")}};
}

DeviceProfile DeviceProfile::fromEnvironment()
{
    const QString chosen = qEnvironmentVariable(DeviceVariable);
    // The match is exact, so "Tablet" or "pad" falls through to the warning and the phone.
    if (chosen == QLatin1String("tablet"))
        return pad();
    // An unset or empty variable gives the phone without a warning.
    if (!chosen.isEmpty() && chosen != QLatin1String("phone"))
        qCWarning(lcDevice, "%s is phone or tablet, not \"%s\": the app runs as a phone", DeviceVariable,
                  qPrintable(chosen));
    return phone();
}

QRectF UIScreen::bounds()
{
    return QRectF(QPointF(0, 0), current().bounds);
}

qreal UIScreen::scale()
{
    return current().scale;
}

EdgeInsets UIScreen::safeAreaInsets()
{
    return current().safeAreaInsets;
}

UserInterfaceIdiom UIDevice::userInterfaceIdiom()
{
    return current().idiom;
}

QStringList UIDevice::preferredLanguages()
{
    return current().preferredLanguages;
}

const DeviceProfile &UIDevice::profile()
{
    return current();
}

void UIDevice::setProfile(const DeviceProfile &profile)
{
    current() = profile;
}

} // namespace velmorant::platform::uik
