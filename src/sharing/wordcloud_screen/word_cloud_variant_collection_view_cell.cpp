/*
 * Builds a strip cell that holds an aspect-filled, clipped picture and a centred busy indicator,
 * with a rounded layer border whose colour follows selection. The controller sets the image and
 * stops the indicator. Reuse clears the image, and each selection change repaints the border.
 */
#include "word_cloud_variant_collection_view_cell.h"

#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

WordCloudVariantCollectionViewCell::WordCloudVariantCollectionViewCell(QWidget *parent)
    : uik::UICollectionViewCell(ReuseIdentifier, parent)
    , m_imageView(new uik::UIImageView())
    , m_activityIndicatorView(new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::medium))
{
    m_imageView->setContentMode(uik::ContentMode::scaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_activityIndicatorView->setHidesWhenStopped(true);
    contentView()->addSubview(m_imageView);
    contentView()->addSubview(m_activityIndicatorView);
    layer().borderWidth = borderWidth;
    layer().cornerRadius = 6;
    layer().masksToBounds = true;
    // Gives the border its colour before any selection change arrives.
    applyBorder();
}

void WordCloudVariantCollectionViewCell::setSelected(bool selected)
{
    uik::UICollectionViewCell::setSelected(selected);
    applyBorder();
}

void WordCloudVariantCollectionViewCell::prepareForReuse()
{
    uik::UICollectionViewCell::prepareForReuse();
    // Clears the previous item's picture so that a reused cell shows none of it before its own is
    // set.
    m_imageView->setImage(std::nullopt);
}

void WordCloudVariantCollectionViewCell::layoutSubviews()
{
    uik::UICollectionViewCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    m_imageView->setFrame(bounds);
    const QSizeF indicator = m_activityIndicatorView->frame().size();
    // Centres the indicator at its current size, half its width and half its height back from the
    // centre of the bounds.
    m_activityIndicatorView->setFrame(
        QRectF(bounds.center() - QPointF(indicator.width(), indicator.height()) / 2, indicator));
}

void WordCloudVariantCollectionViewCell::applyBorder()
{
    layer().borderColor
        = AppUI::color(isSelected() ? AppUI::PaletteColor::primary : AppUI::PaletteColor::secondary);
    update();
}

} // namespace velmorant
