#pragma once

#include "platform/qtuikit/ui_switch.h"
#include "ui_kit/style/app_ui.h"

#include <map>

namespace velmorant {

/// A segmented control coloured by a segmented-control style, with a 2-point border in the selection's
/// colour. Segments may show an image, drawn in one colour after every layout: the background colour on
/// the selected segment, the selection's colour on the others.
class StyledSegmentedControl : public uik::UISegmentedControl
{
    Q_OBJECT
public:
    explicit StyledSegmentedControl(const QStringList &items = {}, QWidget *parent = nullptr);

    AppUI::SegmentedControlStyle controlStyle() const { return m_style; }
    void setControlStyle(AppUI::SegmentedControlStyle style);
    /// The storyboard's form: "neutral" selects `neutral`, any other text `standard`.
    QString controlStyleIB() const { return AppUI::rawValue(m_style); }
    void setControlStyleIB(const QString &name);
    void prepareForInterfaceBuilder();

    void applyStyle();

    void setImage(const std::optional<uik::UIImage> &image, int segment);
    std::optional<uik::UIImage> imageForSegment(int segment) const;
    /// The image as it was last drawn in one colour for the segment; none for a segment without one.
    std::optional<uik::UIImage> renderedImageForSegment(int segment) const;

    void setSelectedSegmentIndex(int index) override;
    void layoutSubviews() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppUI::SegmentedControlStyle m_style = AppUI::SegmentedControlStyle::standard;
    std::map<int, uik::UIImage> m_images;
    std::map<int, uik::UIImage> m_rendered;
};

} // namespace velmorant
