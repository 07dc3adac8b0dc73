/*
 * Builds each thumbnail cell of the browser's grid: an aspect-filling image view inside the
 * content view and a round selection button on the cell itself. show() binds the cell to a photo
 * index, shows or hides and restyles the button by whether a selection state is given, clears the
 * old picture and starts a fill-scaled load through the cell's PictureRequest. prepareForReuse()
 * drops the request, picture, handler and index, so a recycled cell keeps nothing of its former
 * row. styleSelectionButton gives the page's button and the grid's buttons one look.
 */
#include "photo_grid_cell.h"

#include "ui_kit/dialogs/dialog_look.h"

namespace velmorant {

namespace {
// The side of the square selection button in points; the corner radius of half this side turns it
// into a circle.
constexpr qreal kCellSelectionSize = 30;
constexpr qreal kCellSelectionMargin = 4;
} // namespace

void styleSelectionButton(platform::uik::UIButton &button, bool selected)
{
    button.setSelected(selected);
    // Only a selected button carries the tick; an unselected one is an empty ring over a
    // translucent dark fill.
    button.setTitle(selected ? QStringLiteral("✓") : QString());
    button.setTitleColor(Qt::white);
    button.setTitleFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 18));
    button.setBackgroundColor(selected ? QColor(36, 147, 207) : QColor(0, 0, 0, 90));
    button.layer().cornerRadius = kCellSelectionSize / 2;
    button.layer().borderWidth = 2;
    button.layer().borderColor = Qt::white;
    // Asks for a repaint so that a restyle of a button already on screen shows at once.
    button.update();
}

PhotoGridCell::PhotoGridCell(QWidget *parent)
    : UICollectionViewCell(reuseIdentifier, parent)
    , m_imageView(new platform::uik::UIImageView())
    , m_selectionButton(new platform::uik::UIButton(platform::uik::UIButton::ButtonType::custom))
    , m_picture(new PictureRequest(this))
{
    setBackgroundColor(QColor(40, 40, 40));
    m_imageView->setContentMode(platform::uik::ContentMode::scaleAspectFill);
    m_imageView->setUserInteractionEnabled(false);
    contentView()->addSubview(m_imageView);
    // On the cell itself, since a cell's content view takes no touches.
    addSubview(m_selectionButton);
    // Stays hidden until show() is given a selection state.
    m_selectionButton->setHidden(true);
    styleSelectionButton(*m_selectionButton, false);
    m_selectionButton->addAction(
        platform::uik::UIControl::primaryActionTriggered,
        [this](platform::uik::UIControl &) {
            if (m_selectionTapped)
                m_selectionTapped(m_index);
        },
        this);
}

void PhotoGridCell::show(qint64 index, const PhotoBrowserPhoto &thumbnail, QSizeF size,
                         std::optional<bool> selected, std::function<void(qint64 index)> selectionTapped)
{
    m_index = index;
    m_selectionTapped = std::move(selectionTapped);
    // No value hides the button, since the browser then shows no selection; a value shows it
    // ticked or not.
    m_selectionButton->setHidden(!selected.has_value());
    styleSelectionButton(*m_selectionButton, selected.value_or(false));
    // Cleared before the new load so the former thumbnail never shows under this index; only a
    // successful load sets a picture, so a failed one leaves the dark background.
    m_imageView->setImage(std::nullopt);
    m_picture->load(PhotoLoader::start(thumbnail, size, PhotoLoader::Scaling::fill),
                    [this](std::optional<platform::Image> image, platform::OptionalError) {
                        if (image)
                            m_imageView->setImage(platform::uik::UIImage(*image));
                    });
}

void PhotoGridCell::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    m_picture->reset();
    m_imageView->setImage(std::nullopt);
    m_selectionTapped = {};
    // -1 marks a cell bound to no row.
    m_index = -1;
}

void PhotoGridCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    m_imageView->setFrame(contentView()->bounds());
    // Example: in a 100-point-wide cell the button lands at x = 100 - 30 - 4 = 66, y = 4, a
    // 30-point circle 4 points in from the top right corner.
    m_selectionButton->setFrame(QRectF(bounds().right() - kCellSelectionSize - kCellSelectionMargin,
                                       kCellSelectionMargin, kCellSelectionSize, kCellSelectionSize));
}

} // namespace velmorant
