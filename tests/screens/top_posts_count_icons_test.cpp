// The count icons of a top-posts row are looked up by a name the row forms from the platform, so a
// platform whose pictures are missing only shows as empty places beside the counts. Every platform the
// row can be given is checked here, through the row itself.

#include "screens/top_posts/content_items_table_view_cell.h"
#include "support/gallery.h"
#include "support/uikit_fixture.h"

#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;

using TopPostsCountIconsTest = test::UIKitTest;

TEST_F(TopPostsCountIconsTest, EveryPlatformHasAPictureForEachCountAndShowsItsOwnCounts)
{
    struct Case
    {
        Platform platform;
        bool likesAndShares;
        bool comments;
    };
    const Case cases[] = {
        {Platform::none, true, true},
        {Platform::facebook, true, true},
        {Platform::instagram, false, false},
        {Platform::twitter, true, false},
    };
    constexpr int side = 48;
    QImage sheet(3 * side, int(std::size(cases)) * side, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case &c = cases[row];
        SCOPED_TRACE(platformDisplayName(c.platform).toStdString());
        ContentItemsTableViewCell cell;
        cell.setPlatform(c.platform);
        const uik::UIImageView *icons[]
            = {cell.likeCountIcon(), cell.commentCountIcon(), cell.shareCountIcon()};
        // Instagram hides its counts, yet the row asks for their pictures all the same.
        for (int column = 0; column < 3; ++column) {
            const std::optional<uik::UIImage> image = icons[column]->image();
            ASSERT_TRUE(image && !image->isNull() && !image->size().isEmpty()) << "icon " << column;
            EXPECT_EQ(image->renderingMode(), uik::UIImage::RenderingMode::alwaysTemplate)
                << "icon " << column;
            image->draw(painter, QRectF(column * side + 8, row * side + 8, side - 16, side - 16),
                        Qt::darkGray);
        }
        EXPECT_EQ(!cell.likeCountIcon()->isHidden(), c.likesAndShares);
        EXPECT_EQ(!cell.shareCountIcon()->isHidden(), c.likesAndShares);
        EXPECT_EQ(!cell.commentCountIcon()->isHidden(), c.comments);
    }
    painter.end();
    QLabel label;
    label.setPixmap(QPixmap::fromImage(sheet));
    label.resize(sheet.size());
    test::writeGalleryShot(label, QStringLiteral("top_posts_count_icons"));
}

} // namespace
} // namespace velmorant
