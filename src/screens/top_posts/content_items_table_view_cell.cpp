/*
 * Builds and lays out the two kinds of top-posts row: a ranked tweet, and the single message row
 * of an empty list. The ranked cell creates all its subviews once in its constructor. setPlatform,
 * setIsActorVisible and setContentType then choose which subviews show and in what colours, and
 * each asks for a layout. layoutSubviews places every frame by hand from the content bounds and
 * those settings, reapplying the fan bar width that setFanBarWidth keeps in a constraint.
 * addGradientOverlayToImage darkens pictures so the white counts drawn over them stay readable.
 */
#include "content_items_table_view_cell.h"

#include "platform/qtuikit/ca_layer.h"
#include "ui_kit/style/app_ui.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace velmorant {

namespace uik = platform::uik;

namespace {

// The inset on both sides of the content, used for the empty row's label and button as well.
constexpr qreal kCellMargin = 15;
constexpr qreal kHeaderTop = 10;
// The date and the rank's movement sit right under the fan bar, so that a text row of the list's fixed
// height has room for three whole lines of its tweet between them and the counts.
constexpr qreal kDateTop = 32;
constexpr qreal kDateHeight = 16;
// The tweet's text or picture starts where the date row ends, at 48.
constexpr qreal kTextTop = kDateTop + kDateHeight;
constexpr qreal kCountsHeight = 20;
// The row's background card ends above its shadow, this far from the row's bottom.
constexpr qreal kCardBottomInset = 5;
// A single line over a picture, a pixel of room above and below its letters.
constexpr qreal kPictureMessageHeight = 20;

uik::UIFont makeFont(const QString &name, qreal size)
{
    // A font that cannot be found by name falls back to the system font of the same size.
    return uik::UIFont::named(name, size).value_or(uik::UIFont::systemFont(size));
}

uik::UILabel *makeLabel(uik::UIView &parent, const uik::UIFont &withFont, const QColor &color)
{
    auto *made = new uik::UILabel();
    made->setFont(withFont);
    made->setTextColor(color);
    parent.addSubview(made);
    return made;
}

uik::UIImageView *makeImageView(uik::UIView &parent)
{
    auto *made = new uik::UIImageView();
    made->setContentMode(uik::ContentMode::scaleAspectFit);
    parent.addSubview(made);
    return made;
}

// Platform::none, and any value outside the cases, gives "None", so an icon name still gets a
// suffix.
QString platformAbbreviation(Platform platform)
{
    switch (platform) {
    case Platform::facebook:
        return QStringLiteral("FB");
    case Platform::instagram:
        return QStringLiteral("IG");
    case Platform::twitter:
        return QStringLiteral("TW");
    case Platform::none:
        break;
    }
    return QStringLiteral("None");
}

std::optional<uik::UIImage> countIcon(const QString &name, Platform platform)
{
    // The name joins the base name and the platform's abbreviation; "LikeIcon" on Facebook looks
    // up "LikeIcon-FB". A missing picture gives no icon.
    const auto image = uik::UIImage::named(QStringLiteral("%1-%2").arg(name, platformAbbreviation(platform)));
    if (!image)
        return std::nullopt;
    // Template rendering draws the icon in the view's tint colour, which setContentType switches
    // between dark gray and white.
    return image->withRenderingMode(uik::UIImage::RenderingMode::alwaysTemplate);
}

} // namespace

ContentItemsTableViewCell::ContentItemsTableViewCell(QWidget *parent)
    : uik::UITableViewCell(Style::basic, reuseIdentifier, parent)
    , m_fanBarImageWidth(std::make_shared<uik::LayoutConstraint>())
    , m_messageLabelLeading(std::make_shared<uik::LayoutConstraint>())
    , m_photoImageLeading(std::make_shared<uik::LayoutConstraint>())
    , m_photoRequest(new PictureRequest(this))
{
    setSelectionStyle(SelectionStyle::none);
    setSeparatorVisible(false);
    uik::UIView &content = *contentView();

    // The picture fills its frame and is cropped to it; it stays hidden until the screen shows a
    // picture tweet.
    m_photoImage = new uik::UIImageView();
    m_photoImage->setContentMode(uik::ContentMode::scaleAspectFill);
    m_photoImage->setClipsToBounds(true);
    m_photoImage->setHidden(true);
    content.addSubview(m_photoImage);
    m_playVideoButtonImage = makeImageView(content);
    m_playVideoButtonImage->setImage(uik::UIImage::named(QStringLiteral("PlayVideoButton")));
    m_playVideoButtonImage->setHidden(true);
    m_photoActivityIndicator = new uik::UIActivityIndicatorView();
    m_photoActivityIndicator->setHidesWhenStopped(true);
    content.addSubview(m_photoActivityIndicator);

    m_profilePictureImage = makeImageView(content);
    m_profilePictureButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    content.addSubview(m_profilePictureButton);
    m_nameLabel = makeLabel(content, makeFont(AppUI::fontNameBold(), 15), Qt::black);

    m_rankLabel = makeLabel(content, makeFont(AppUI::fontNameCondensedBold(), 26), AppUI::textHighlightedColor());
    m_rankingGapIcon = makeImageView(content);
    m_rankingGapLabel = makeLabel(content, makeFont(AppUI::fontNameBold(), 12), Qt::darkGray);
    m_fanBarImage = new uik::UIImageView();
    m_fanBarImage->setContentMode(uik::ContentMode::scaleToFill);
    content.addSubview(m_fanBarImage);
    m_fanBarLabel = makeLabel(content, makeFont(AppUI::fontNameBold(), 13), Qt::darkGray);
    m_sourceLabel = makeLabel(content, makeFont(AppUI::fontNameStandard(), 12), AppUI::textHighlightedColor());
    m_datetime = makeLabel(content, makeFont(AppUI::fontNameLight(), 12), Qt::darkGray);
    m_messageLabel = makeLabel(content, makeFont(AppUI::fontNameStandard(), 13), Qt::black);
    // Three lines fit a text row; setContentType cuts this to one over a picture.
    m_messageLabel->setNumberOfLines(3);

    m_likeCountIcon = makeImageView(content);
    m_likeCountLabel = makeLabel(content, makeFont(AppUI::fontNameBold(), 12), Qt::darkGray);
    m_commentCountIcon = makeImageView(content);
    m_commentCountLabel = makeLabel(content, makeFont(AppUI::fontNameBold(), 12), Qt::darkGray);
    m_shareCountIcon = makeImageView(content);
    m_shareCountLabel = makeLabel(content, makeFont(AppUI::fontNameBold(), 12), Qt::darkGray);

    // Only the width constraint is tied to a view; the two leading constraints carry just an
    // identifier and the active flag that setIsActorVisible sets.
    m_fanBarImageWidth->firstItem = m_fanBarImage;
    m_fanBarImageWidth->firstAttribute = uik::LayoutConstraint::Attribute::width;
    m_fanBarImageWidth->identifier = QStringLiteral("fanBarImageWidth");
    m_messageLabelLeading->identifier = QStringLiteral("messageLabelLeading");
    m_photoImageLeading->identifier = QStringLiteral("photoImageLeading");
    // The author block starts hidden, which also turns the leading constraints off and asks for a
    // layout.
    setIsActorVisible(false);
}

void ContentItemsTableViewCell::setPlatform(Platform platform)
{
    m_platform = platform;
    m_likeCountIcon->setImage(countIcon(QStringLiteral("LikeIcon"), platform));
    m_commentCountIcon->setImage(countIcon(QStringLiteral("CommentIcon"), platform));
    m_shareCountIcon->setImage(countIcon(QStringLiteral("ShareIcon"), platform));
    // Facebook shows all three counts, Twitter likes and shares, Instagram none. noComments
    // includes the Instagram case, so the comment count hides there too.
    const bool noCounts = platform == Platform::instagram;
    const bool noComments = noCounts || platform == Platform::twitter;
    for (uik::UIView *view : {static_cast<uik::UIView *>(m_likeCountIcon), static_cast<uik::UIView *>(m_likeCountLabel),
                              static_cast<uik::UIView *>(m_shareCountIcon), static_cast<uik::UIView *>(m_shareCountLabel)})
        view->setHidden(noCounts);
    m_commentCountIcon->setHidden(noComments);
    m_commentCountLabel->setHidden(noComments);
    // layoutSubviews skips hidden counts, so the visible ones close up to the left.
    setNeedsLayout();
}

void ContentItemsTableViewCell::setIsActorVisible(bool visible)
{
    m_isActorVisible = visible;
    m_nameLabel->setHidden(!visible);
    m_profilePictureImage->setHidden(!visible);
    m_profilePictureButton->setHidden(!visible);
    m_messageLabelLeading->active = visible;
    m_photoImageLeading->active = visible;
    setNeedsLayout();
}

void ContentItemsTableViewCell::setContentType(qint16 type)
{
    m_contentType = type;
    // Content type 0, a text tweet, gets dark counts and black text on the cell; every other type
    // gets white, to stand on the shaded picture.
    const QColor countColor = type == 0 ? QColor(Qt::darkGray) : QColor(Qt::white);
    for (uik::UIImageView *icon : {m_likeCountIcon, m_commentCountIcon, m_shareCountIcon})
        icon->setTintColor(countColor);
    for (uik::UILabel *count : {m_likeCountLabel, m_commentCountLabel, m_shareCountLabel})
        count->setTextColor(countColor);
    m_messageLabel->setTextColor(type == 0 ? QColor(Qt::black) : QColor(Qt::white));
    m_messageLabel->setNumberOfLines(type == 0 ? 3 : 1);
    setNeedsLayout();
}

void ContentItemsTableViewCell::setFanBarWidth(qreal width)
{
    // The width is stored in the constraint so that layoutSubviews can apply it again. The label
    // follows 6 points after the bar: a width of 90 puts the bar from 90 to 180 and the label at
    // 186.
    m_fanBarImageWidth->constant = width;
    m_fanBarImage->setFrame(QRectF(fanBarLeft, kHeaderTop + 4, width, 18));
    m_fanBarLabel->setFrame(QRectF(fanBarLeft + width + 6, kHeaderTop + 4, 70, 18));
}

void ContentItemsTableViewCell::prepareForReuse()
{
    // Clears what the previous tweet left: its profile picture, every added sublayer, its photo
    // and play button, and a running spinner.
    uik::UITableViewCell::prepareForReuse();
    m_profilePictureImage->setImage(std::nullopt);
    for (const auto &layer : sublayers())
        layer->removeFromSuperlayer();
    m_playVideoButtonImage->setHidden(true);
    m_photoImage->setHidden(true);
    m_photoImage->setImage(std::nullopt);
    m_photoActivityIndicator->stopAnimating();
}

void ContentItemsTableViewCell::layoutSubviews()
{
    uik::UITableViewCell::layoutSubviews();
    const qreal width = contentView()->bounds().width();
    const qreal height = contentView()->bounds().height();
    // With the author block, text and picture move 60 points right: the 40-point profile picture
    // at 15, then a 20-point gap.
    const qreal leading = m_isActorVisible ? 60 : 0;

    m_profilePictureImage->setFrame(QRectF(kCellMargin, kTextTop, 40, 40));
    m_profilePictureButton->setFrame(m_profilePictureImage->frame());
    // The name takes the 16 points just above the text start, from 30 to 46.
    m_nameLabel->setFrame(
        QRectF(kCellMargin + leading, kTextTop - 18, width - 2 * kCellMargin - leading, 16));

    m_rankLabel->setFrame(QRectF(kCellMargin, kHeaderTop, 70, 28));
    // The 12-point icon is centred in the 16-point date row, and the gap text starts 4 points to
    // its right.
    m_rankingGapIcon->setFrame(QRectF(kCellMargin, kDateTop + 2, 12, 12));
    m_rankingGapLabel->setFrame(
        QRectF(kCellMargin + 16, kDateTop, fanBarLeft - kCellMargin - 16, kDateHeight));
    // The stored width is reapplied, so a new layout keeps the bar the screen set.
    setFanBarWidth(m_fanBarImageWidth->constant);

    const qreal dateWidth = width - fanBarLeft - kCellMargin;
    // The source and the date share one frame, from fanBarLeft to the right margin.
    m_sourceLabel->setFrame(QRectF(fanBarLeft, kDateTop, dateWidth, kDateHeight));
    m_datetime->setFrame(QRectF(fanBarLeft, kDateTop, dateWidth, kDateHeight));

    // The counts are 20 points high and end at the card's bottom inset. In a 129-point text row
    // countsTop is 104, which leaves the message 104 - 48 = 56 points.
    const qreal countsTop = height - kCountsHeight - kCardBottomInset;
    if (m_contentType == 0) {
        // The label shows the whole lines its height holds, three in a text row, so a short text followed
        // by its line breaks starts at the top.
        m_messageLabel->setFrame(
            QRectF(kCellMargin + leading, kTextTop, width - 2 * kCellMargin - leading, countsTop - kTextTop));
    } else {
        // The picture runs from the text start to 4 points above the row's bottom. In a 144-point
        // row it is 92 points high, and the message's single line sits from 99 to 119, over its
        // shaded lower part.
        const QRectF photo(kCellMargin + leading, kTextTop, width - 2 * kCellMargin - leading,
                           height - kTextTop - 4);
        m_photoImage->setFrame(photo);
        // The 44-point play button and the 20-point spinner are both centred on the picture.
        m_playVideoButtonImage->setFrame(QRectF(photo.center() - QPointF(22, 22), QSizeF(44, 44)));
        m_photoActivityIndicator->setFrame(QRectF(photo.center() - QPointF(10, 10), QSizeF(20, 20)));
        m_messageLabel->setFrame(QRectF(photo.left() + 8, countsTop - kPictureMessageHeight,
                                        photo.width() - 16, kPictureMessageHeight));
    }
    // Over a picture the counts start 8 points in, in line with the message. Each visible count
    // takes a 76-point slot: a 16-point icon, a 4-point gap, a 50-point label and 6 points of
    // spacing.
    qreal x = kCellMargin + leading + (m_contentType == 0 ? 0 : 8);
    for (auto [icon, count] : {std::pair {m_likeCountIcon, m_likeCountLabel},
                               std::pair {m_commentCountIcon, m_commentCountLabel},
                               std::pair {m_shareCountIcon, m_shareCountLabel}}) {
        if (icon->isHidden())
            continue;
        icon->setFrame(QRectF(x, countsTop + 2, 16, 16));
        count->setFrame(QRectF(x + 20, countsTop, 50, kCountsHeight));
        x += 76;
    }
}

platform::Image addGradientOverlayToImage(const platform::Image &image)
{
    // An image without a bitmap is returned as it came.
    if (!image.hasBitmap())
        return image;
    // Painting translucent colours needs a format with alpha, and premultiplied ARGB32 is the one
    // QPainter draws on fastest.
    QImage bitmap = image.bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bitmap);
    // The gradient runs up from the bottom edge at alpha 153 of 255 to clear at mid height, and
    // only the lower half is filled. The extra pixel reaches the last row when the height is odd:
    // a height of 101 fills from 50.5 to 101.5.
    QLinearGradient gradient(QPointF(0, bitmap.height()), QPointF(0, bitmap.height() / 2.0));
    gradient.setColorAt(0, QColor(0, 0, 0, 153));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, bitmap.height() / 2.0, bitmap.width(), bitmap.height() / 2.0 + 1), gradient);
    painter.end();
    // The original scale is kept, so the darkened picture is shown at the same size.
    return platform::Image(std::move(bitmap), image.scale());
}

ContentItemsNoResultsTableViewCell::ContentItemsNoResultsTableViewCell(QWidget *parent)
    : uik::UITableViewCell(Style::basic, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::none);
    setSeparatorVisible(false);
    m_noResultsLabel = new uik::UILabel();
    m_noResultsLabel->setFont(makeFont(AppUI::fontNameStandard(), 16));
    m_noResultsLabel->setTextColor(Qt::darkGray);
    m_noResultsLabel->setTextAlignment(Qt::AlignCenter);
    // Zero lines means no limit, so a long message wraps within the 80-point label.
    m_noResultsLabel->setNumberOfLines(0);
    contentView()->addSubview(m_noResultsLabel);
    m_noResultsButton = new uik::UIButton(uik::UIButton::ButtonType::system);
    // The button starts hidden, yet layoutSubviews still gives it a frame below the label.
    m_noResultsButton->setHidden(true);
    contentView()->addSubview(m_noResultsButton);
}

void ContentItemsNoResultsTableViewCell::layoutSubviews()
{
    uik::UITableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    // The label at 20 to 100 and the button at 104 to 148 both fit within the 160-point empty row.
    m_noResultsLabel->setFrame(QRectF(kCellMargin, 20, bounds.width() - 2 * kCellMargin, 80));
    m_noResultsButton->setFrame(QRectF(kCellMargin, 104, bounds.width() - 2 * kCellMargin, 44));
}

} // namespace velmorant
