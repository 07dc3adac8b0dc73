#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_view.h"

#include <functional>

namespace velmorant {

/// The page of one photo: the picture fitted into the page, a spinner while it loads, and its caption
/// along the bottom. A horizontal swipe across it asks for the next or the previous page.
class PhotoPageView : public platform::uik::UIView
{
    Q_OBJECT
public:
    /// +1 for the next page (a swipe to the left), -1 for the previous one.
    using SwipeHandler = std::function<void(int step)>;

    explicit PhotoPageView(const QRectF &frame = {}, QWidget *parent = nullptr);

    platform::uik::UIImageView *imageView() const { return m_imageView; }
    platform::uik::UILabel *captionLabel() const { return m_captionLabel; }
    platform::uik::UIActivityIndicatorView *activityIndicator() const { return m_indicator; }
    /// The area the picture is fitted into: the whole page.
    QSizeF photoAreaSize() const { return bounds().size(); }
    void setCaption(const QString &caption);
    void setSwipeHandler(SwipeHandler handler) { m_swipe = std::move(handler); }

    void layoutSubviews() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    platform::uik::UIImageView *m_imageView;
    platform::uik::UILabel *m_captionLabel;
    platform::uik::UIActivityIndicatorView *m_indicator;
    SwipeHandler m_swipe;
    std::optional<QPointF> m_pressedAt;
};

} // namespace velmorant
