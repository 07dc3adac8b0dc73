#include "launch_pictures.h"

#include "platform/app/asset_catalog.h"
#include "platform/qtuikit/ui_screen.h"

namespace velmorant {

QStringList launchPictureNames()
{
    // Taken from a trace of the catalogue's reads during launches to the tab bar, in their order, so that
    // the background thread stays ahead of the main thread. Decoding them there took some 3 ms of the main
    // thread between the first frame and the tab bar's. The window icon is not among them: it is decoded on
    // a background thread of its own and set as soon as it is ready. A name dropped from a screen only costs
    // its decoding here; each must be in the catalogue.
    return {
        QStringLiteral("MenuBarTexture"), // the bars' look
        QStringLiteral("Velmorant/App-Twitter/BorderedIcon"), // the splash screen
        QStringLiteral("CloseButton"), // the dialogs' look
        QStringLiteral("Followers-TabIcon"), // the tab bar
        QStringLiteral("Following-TabIcon"),
        QStringLiteral("WordCloud-TabIcon"),
        QStringLiteral("Dashboard-TabIcon"),
        QStringLiteral("Tagorelle/App-Instagram/TabIcon"), // the linked app's tab
        QStringLiteral("SettingsButton"),
        QStringLiteral("UserDetailTextBg"), // the dashboard
        QStringLiteral("UserDetailTextBgSelected"),
    };
}

void prefetchLaunchPictures()
{
    platform::AssetCatalog::prefetch(launchPictureNames(), platform::uik::UIScreen::scale());
}

} // namespace velmorant
