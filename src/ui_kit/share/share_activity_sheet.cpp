/*
 * Keeps the app-wide share sheet in a function-local static, created as a DesktopShareSheet on
 * first use.
 */
#include "share_activity_sheet.h"

#include "desktop_share_sheet.h"

namespace velmorant {

namespace {
std::shared_ptr<ShareActivitySheet> &installed()
{
    static std::shared_ptr<ShareActivitySheet> sheet;
    return sheet;
}
} // namespace

std::shared_ptr<ShareActivitySheet> ShareActivitySheet::shared()
{
    auto &sheet = installed();
    if (!sheet)
        sheet = std::make_shared<DesktopShareSheet>();
    return sheet;
}

std::shared_ptr<ShareActivitySheet> ShareActivitySheet::install(std::shared_ptr<ShareActivitySheet> sheet)
{
    // Installing null makes the next shared() create a new desktop sheet.
    return std::exchange(installed(), std::move(sheet));
}

} // namespace velmorant
