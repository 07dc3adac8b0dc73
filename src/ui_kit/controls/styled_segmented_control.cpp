/*
 * Implements the styled segmented control. applyStyle picks the tint from the style, applies the
 * colours, title attributes and border colour, then lays out at once. Per-segment images are kept
 * as given, and every layoutSubviews recolours them into a second map. paintEvent draws that map
 * over the base control's drawing, centred in each segment. Setting an image or the selection lays
 * out at once, so the rendered colours follow the selected segment.
 */
#include "styled_segmented_control.h"

#include <QPainter>

namespace velmorant {

StyledSegmentedControl::StyledSegmentedControl(const QStringList &items, QWidget *parent)
    : uik::UISegmentedControl(items, parent)
{
    applyStyle();
    layer().borderColor = selectedSegmentTintColor();
    layer().borderWidth = 2;
    layer().cornerRadius = 8;
    setFrame(QRectF(frame().topLeft(), QSizeF(frame().width(), 32)));
    setNeedsDisplay();
}

void StyledSegmentedControl::setControlStyle(AppUI::SegmentedControlStyle style)
{
    m_style = style;
    applyStyle();
}

void StyledSegmentedControl::setControlStyleIB(const QString &name)
{
    // Only the exact text "neutral" counts; for example, "Neutral" selects standard.
    setControlStyle(name == QLatin1String("neutral") ? AppUI::SegmentedControlStyle::neutral
                                                     : AppUI::SegmentedControlStyle::standard);
}

void StyledSegmentedControl::prepareForInterfaceBuilder()
{
    setControlStyle(AppUI::SegmentedControlStyle::standard);
}

void StyledSegmentedControl::applyStyle()
{
    const QColor background = AppUI::color(AppUI::PaletteColor::onPrimary);
    const QColor tint
        = AppUI::color(m_style == AppUI::SegmentedControlStyle::neutral ? AppUI::PaletteColor::onSecondary
                                                                        : AppUI::PaletteColor::primary);
    setBackgroundColor(background);
    setSelectedSegmentTintColor(tint);
    setTintColor(tint);
    setTitleAttributes(AppUI::font(AppUI::fontNameBold(), 14), tint, background);
    layer().borderColor = tint;
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

void StyledSegmentedControl::setImage(const std::optional<uik::UIImage> &image, int segment)
{
    if (image)
        m_images[segment] = *image;
    else
        m_images.erase(segment);
    setNeedsLayout();
    layoutIfNeeded();
}

std::optional<uik::UIImage> StyledSegmentedControl::imageForSegment(int segment) const
{
    const auto it = m_images.find(segment);
    return it == m_images.end() ? std::nullopt : std::optional(it->second);
}

std::optional<uik::UIImage> StyledSegmentedControl::renderedImageForSegment(int segment) const
{
    const auto it = m_rendered.find(segment);
    return it == m_rendered.end() ? std::nullopt : std::optional(it->second);
}

void StyledSegmentedControl::setSelectedSegmentIndex(int index)
{
    // The base call comes first, so the layout below already sees the new index.
    uik::UISegmentedControl::setSelectedSegmentIndex(index);
    // The phone lays the control out again when its selection changes.
    setNeedsLayout();
    layoutIfNeeded();
}

void StyledSegmentedControl::layoutSubviews()
{
    uik::UISegmentedControl::layoutSubviews();
    for (const auto &[segment, image] : m_images) {
        // The selected segment's image takes the background colour and the others take the
        // selection colour; the pairing is worked out again on each layout.
        const QColor color
            = segment == selectedSegmentIndex() ? backgroundColor() : selectedSegmentTintColor();
        // No valid colour means no new rendering, so that segment keeps its earlier rendered
        // image.
        if (!color.isValid())
            continue;
        m_rendered[segment]
            = image.tinted(color).withRenderingMode(uik::UIImage::RenderingMode::alwaysOriginal);
    }
    update();
}

void StyledSegmentedControl::paintEvent(QPaintEvent *event)
{
    uik::UISegmentedControl::paintEvent(event);
    if (m_rendered.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto &[segment, image] : m_rendered) {
        // Rendered images for segments that no longer exist are skipped.
        if (segment < 0 || segment >= numberOfSegments())
            continue;
        const QRectF cell = segmentRect(segment);
        QSizeF size = image.size();
        // Images taller than the cell minus 8 points shrink with their aspect kept: in a 32-high
        // cell, a 40-high image becomes 24 high. Smaller images keep their size.
        const qreal side = cell.height() - 8;
        if (size.height() > side && size.height() > 0)
            size *= side / size.height();
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(cell.center());
        image.draw(painter, target);
    }
}

} // namespace velmorant
