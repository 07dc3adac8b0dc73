/*
 * Builds a post cell with a bold source line, a grey date line, a message and a picture, plus a
 * spinner for the picture. As in the other detail cells, the subviews are made once and placed
 * manually in layoutSubviews. The message and the picture both start at headerHeight (44), so they
 * take the same area below the header. The message fills the rest of the cell's height, while the
 * picture spans the full width with a height supplied through setPhotoImageHeight, which triggers
 * a new layout pass.
 */
#include "user_detail_collection_view_cell_facebook.h"

#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {
constexpr qreal facebookMargin = 12;
constexpr qreal facebookSourceTop = 8;
constexpr qreal facebookSourceHeight = 18;
// The date starts exactly where the source line ends (8 + 18), and it ends at 40, inside the
// 44-point header.
constexpr qreal facebookDateTop = 26;
constexpr qreal facebookDateHeight = 14;
} // namespace

UserDetailCollectionViewCellFacebook::UserDetailCollectionViewCellFacebook(QWidget *parent)
    : UICollectionViewCell(ReuseIdentifier, parent)
    , m_background(new uik::UIImageView())
    , m_sourceLabel(new uik::UILabel())
    , m_datetimeLabel(new uik::UILabel())
    , m_messageLabel(new uik::UILabel())
    , m_photoImage(new uik::UIImageView())
    , m_photoActivityIndicator(new uik::UIActivityIndicatorView())
{
    setBackgroundView(m_background);
    m_sourceLabel->setFont(AppUI::font(AppUI::fontNameBold(), 13));
    m_datetimeLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 12));
    m_datetimeLabel->setTextColor(QColor(120, 120, 120));
    m_messageLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 14));
    // The count is set to 0 rather than a positive cap, and the text is top-aligned, so a short
    // message starts right under the header instead of being centred in its tall frame.
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_photoImage->setContentMode(uik::ContentMode::scaleAspectFill);
    m_photoImage->setClipsToBounds(true);
    for (uik::UIView *view : std::initializer_list<uik::UIView *> {
             m_sourceLabel, m_datetimeLabel, m_messageLabel, m_photoImage, m_photoActivityIndicator})
        contentView()->addSubview(view);
}

void UserDetailCollectionViewCellFacebook::setPhotoImageHeight(qreal height)
{
    m_photoImageHeight = height;
    setNeedsLayout();
}

void UserDetailCollectionViewCellFacebook::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    m_photoImage->setImage(std::nullopt);
}

void UserDetailCollectionViewCellFacebook::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const qreal width = bounds().width();
    const qreal textWidth = width - 2 * facebookMargin;
    m_sourceLabel->setFrame(QRectF(facebookMargin, facebookSourceTop, textWidth, facebookSourceHeight));
    m_datetimeLabel->setFrame(QRectF(facebookMargin, facebookDateTop, textWidth, facebookDateHeight));
    // Clamped at zero, so a cell shorter than the header (for example 40 points) gives a message
    // frame 0 points tall rather than -4.
    m_messageLabel->setFrame(QRectF(facebookMargin, headerHeight, textWidth,
                                    std::max<qreal>(0, bounds().height() - headerHeight)));
    // Unlike the text, the picture has no side margin and runs from edge to edge.
    m_photoImage->setFrame(QRectF(0, headerHeight, width, m_photoImageHeight));
    const QSizeF spinner = m_photoActivityIndicator->intrinsicContentSize();
    // For example, with a width of 375, a 20×20 spinner and a picture height of 250, the spinner
    // sits at x 177.5 and y 44 + 115 = 159.
    m_photoActivityIndicator->setFrame(QRectF(
        QPointF((width - spinner.width()) / 2, headerHeight + (m_photoImageHeight - spinner.height()) / 2),
        spinner));
}

} // namespace velmorant
