#include "launch_pictures.h"

#include "platform/qtuikit/ui_screen.h"

namespace velmorant {

QList<platform::AssetCatalog::Prefetch> launchPictures()
{
    // Taken from a trace of the catalogue's reads during launches to the tab bar, in their order, so that
    // the background thread stays ahead of the main thread. Decoding them there took some 3 ms of the main
    // thread between the first frame and the tab bar's. The window icon is not among them: the main thread
    // asks for it as soon as the first frame is painted, before this thread could be ahead. A name dropped
    // from a screen only costs its decoding here; each must be in the catalogue.
    const qreal scale = platform::uik::UIScreen::scale();
    return {
        {QStringLiteral("MenuBarTexture"), scale}, // the bars' look
        {QStringLiteral("Velmorant/App-Twitter/BorderedIcon"), scale}, // the splash screen
        {QStringLiteral("CloseButton"), scale}, // the dialogs' look
        {QStringLiteral("Followers-TabIcon"), scale}, // the tab bar
        {QStringLiteral("Following-TabIcon"), scale},
        {QStringLiteral("WordCloud-TabIcon"), scale},
        {QStringLiteral("Dashboard-TabIcon"), scale},
        {QStringLiteral("Tagorelle/App-Instagram/TabIcon"), scale}, // the linked app's tab
        {QStringLiteral("SettingsButton"), scale},
        {QStringLiteral("UserDetailTextBg"), scale}, // the dashboard
        {QStringLiteral("UserDetailTextBgSelected"), scale},
    };
}

void prefetchLaunchPictures()
{
    platform::AssetCatalog::prefetch(launchPictures());
}

} // namespace velmorant
