/*
 * Builds a card cell showing a grey date line, a message of up to three lines and a clipped,
 * aspect-filling picture below them, with a spinner centred over the picture area. The subviews
 * are created once in the constructor and placed by hand in layoutSubviews, using fixed offsets
 * and the cell's current width. The picture's height is not fixed: setPhotoImageHeight stores it
 * and marks the cell for layout, so the next pass resizes the picture and re-centres the spinner.
 * prepareForReuse empties the picture before the cell is filled for another item.
 */
#include "user_detail_collection_view_cell.h"

#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {
// Every frame keeps this inset on both sides, so a 320-point cell gives frames 296 points wide.
constexpr qreal cellMargin = 12;
constexpr qreal dateTop = 10;
constexpr qreal dateHeight = 16;
// The message runs from here down to photoTop, which gives it a frame 66 points tall.
constexpr qreal messageTop = 30;
// The text takes the item's first 104 points, the picture lies below it.
constexpr qreal photoTop = 96;
} // namespace

UserDetailCollectionViewCellTwitter::UserDetailCollectionViewCellTwitter(QWidget *parent)
    : UICollectionViewCell(ReuseIdentifier, parent)
    , m_background(new uik::UIImageView())
    , m_datetimeLabel(new uik::UILabel())
    , m_messageLabel(new uik::UILabel())
    , m_photoImage(new uik::UIImageView())
    , m_photoActivityIndicator(new uik::UIActivityIndicatorView())
{
    setBackgroundView(m_background);
    m_datetimeLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 12));
    m_datetimeLabel->setTextColor(QColor(120, 120, 120));
    m_messageLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 14));
    m_messageLabel->setNumberOfLines(3);
    m_photoImage->setContentMode(uik::ContentMode::scaleAspectFill);
    m_photoImage->setClipsToBounds(true);
    for (uik::UIView *view : std::initializer_list<uik::UIView *> {m_datetimeLabel, m_messageLabel, m_photoImage,
                                                                   m_photoActivityIndicator})
        contentView()->addSubview(view);
}

void UserDetailCollectionViewCellTwitter::setPhotoImageHeight(qreal height)
{
    m_photoImageHeight = height;
    setNeedsLayout();
}

void UserDetailCollectionViewCellTwitter::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    // Clears the previous item's picture, so a recycled cell shows nothing there until a new
    // picture is set.
    m_photoImage->setImage(std::nullopt);
}

void UserDetailCollectionViewCellTwitter::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const qreal width = bounds().width();
    m_datetimeLabel->setFrame(QRectF(cellMargin, dateTop, width - 2 * cellMargin, dateHeight));
    m_messageLabel->setFrame(QRectF(cellMargin, messageTop, width - 2 * cellMargin, photoTop - messageTop));
    // The picture keeps the text's margins, inside the card that the background draws.
    m_photoImage->setFrame(QRectF(cellMargin, photoTop, width - 2 * cellMargin, m_photoImageHeight));
    // The spinner is centred on the cell's width and on the picture band. For example, with a
    // width of 320, a 20×20 spinner and a picture height of 200, it sits at x 150 and y 96 + 90 =
    // 186.
    const QSizeF spinner = m_photoActivityIndicator->intrinsicContentSize();
    m_photoActivityIndicator->setFrame(QRectF(QPointF((width - spinner.width()) / 2,
                                                      photoTop + (m_photoImageHeight - spinner.height()) / 2),
                                              spinner));
}

} // namespace velmorant
