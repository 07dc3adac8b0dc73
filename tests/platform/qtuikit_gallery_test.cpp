/*
 * Checks the screenshots that writeScreenShot produces and how the device profile is chosen. For
 * each profile, a red screen with a green band along its bottom edge is shot. The image must be
 * the profile's bounds times its scale, show the screen's own drawing, and leave the global
 * profile at the phone's bounds afterwards. A second test sets the device environment variable to
 * several values, reads DeviceProfile::fromEnvironment for each, and puts the variable back as it
 * found it.
 */
#include "support/gallery.h"
#include "support/uikit_fixture.h"

#include "platform/qtuikit/ui_control.h"

#include <QImage>

namespace velmorant::test {
namespace {

namespace uik = platform::uik;

/// A screen with a green band across its bottom edge and the rest of its view red.
class BandScreen : public uik::UIViewController
{
public:
    QString className() const override { return QStringLiteral("BandScreen"); }
    void viewDidLoad() override
    {
        uik::UIViewController::viewDidLoad();
        view()->setBackgroundColor(Qt::red);
        // The band is placed from UIScreen::bounds when the view loads, so it lands 40 points
        // above the bottom of whatever screen size is in force then; the test below finds it at
        // the device's bottom only if that size is the profile being shot.
        const QRectF screen = uik::UIScreen::bounds();
        auto *band = new uik::UIView(QRectF(0, screen.height() - 40, screen.width(), 40));
        band->setBackgroundColor(Qt::green);
        view()->addSubview(band);
    }
};

TEST_F(UIKitTest, AScreenShotIsTheDevicesSizeAtItsScaleAndLeavesTheProfileAsItWas)
{
    struct Case
    {
        const char *name;
        uik::DeviceProfile device;
    };
    const Case cases[] {{"gallery_phone", uik::DeviceProfile::phone()},
                        {"gallery_small_phone", uik::DeviceProfile::smallPhone()},
                        {"gallery_pad", uik::DeviceProfile::pad()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path
            = writeScreenShot(std::make_shared<BandScreen>(), c.device, QString::fromLatin1(c.name), false);
        ASSERT_FALSE(path.isEmpty());
        const QImage shot(path);
        const qreal scale = c.device.scale;
        // The image is in pixels: bounds 375x667 at scale 2, for instance, would give a 750x1334
        // image.
        EXPECT_EQ(shot.size(), (c.device.bounds * scale).toSize());
        // The screen's own drawing is there, the band at the bottom of the device's height.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, int(shot.height() - 20 * scale)), QColor(Qt::green));
        // The image's middle is far above the 40-point band, so it must show the view's red
        // background.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::red));
        // Checked after every shot, including the small phone and the pad, so each shot must put
        // the process-wide profile back.
        EXPECT_EQ(uik::UIDevice::profile().bounds, uik::DeviceProfile::phone().bounds);
    }
}

TEST(DeviceProfile, TheEnvironmentChoosesThePhoneOrTheTablet)
{
    // Saved so the variable can be restored at the end; an unset variable yields a null array,
    // which the restore at the bottom tells apart from one set to an empty value.
    const QByteArray saved = qgetenv(uik::DeviceVariable);
    // Only the exact lowercase "tablet" picks the pad; "Tablet", "watch", "phone" and no variable
    // at all each give the phone's idiom and 375x667 bounds.
    const struct
    {
        const char *value; // none: unset
        uik::UserInterfaceIdiom idiom;
        QSizeF bounds;
    } cases[] {
        {nullptr, uik::UserInterfaceIdiom::phone, {375, 667}},
        {"phone", uik::UserInterfaceIdiom::phone, {375, 667}},
        {"tablet", uik::UserInterfaceIdiom::pad, {768, 1024}},
        {"Tablet", uik::UserInterfaceIdiom::phone, {375, 667}},
        {"watch", uik::UserInterfaceIdiom::phone, {375, 667}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            qputenv(uik::DeviceVariable, c.value);
        else
            qunsetenv(uik::DeviceVariable);
        const uik::DeviceProfile device = uik::DeviceProfile::fromEnvironment();
        EXPECT_EQ(device.idiom, c.idiom);
        EXPECT_EQ(device.bounds, c.bounds);
    }
    // Restores the caller's environment so later tests read the same profile they would have
    // without this one.
    if (saved.isNull())
        qunsetenv(uik::DeviceVariable);
    else
        qputenv(uik::DeviceVariable, saved);
}

} // namespace
} // namespace velmorant::test
