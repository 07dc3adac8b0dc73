/*
 * A thumbnail cell for the publish-media strip: an aspect-filled image and a spinner, both
 * stretched to the cell's bounds. The border colour follows the selection state, and reuse clears
 * the image.
 */
#include "picture_collection_view_cell.h"

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"

namespace velmorant {

namespace uik = platform::uik;

PictureCollectionViewCell::PictureCollectionViewCell()
    : UICollectionViewCell(reuseIdentifier)
{
    layer().borderWidth = 2;
    layer().cornerRadius = 8;
    setClipsToBounds(true);
    m_imageView = new uik::UIImageView();
    m_imageView->setContentMode(uik::ContentMode::scaleAspectFill);
    addSubview(m_imageView);
    m_activityIndicatorView = new uik::UIActivityIndicatorView();
    m_activityIndicatorView->setHidesWhenStopped(true);
    addSubview(m_activityIndicatorView);
    // This runs the override below, so a new cell gets its grey border before it is first shown.
    setSelected(false);
}

void PictureCollectionViewCell::setSelected(bool selected)
{
    UICollectionViewCell::setSelected(selected);
    layer().borderColor = selected ? QColor(36, 147, 207) : QColor::fromRgbF(0.6f, 0.6f, 0.6f);
    // Only the layer's border colour changed, so the cell is asked to redraw.
    setNeedsDisplay();
}

void PictureCollectionViewCell::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    // The image is cleared so that a reused cell shows no stale thumbnail while its own picture
    // loads. The spinner is left for the data source to start again.
    m_imageView->setImage(std::nullopt);
}

void PictureCollectionViewCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    m_imageView->setFrame(bounds());
    m_activityIndicatorView->setFrame(bounds());
}

} // namespace velmorant
