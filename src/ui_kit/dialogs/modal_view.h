#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view.h"

#include <QPointer>
#include <functional>

namespace velmorant {

namespace uik = platform::uik;

/// The panel of an older dialog: a rounded opaque black panel centred over a full-screen dimming background.
/// The panel is the dialog controller's view; the background is its sibling in the parent screen's view, and
/// the two are always hidden, faded and removed together. Main thread only.
class ModalView : public uik::UIView
{
    Q_OBJECT
public:
    /// The frame's size is the panel's own size, which it keeps when it is not scaled to fill.
    explicit ModalView(const QRectF &frame = QRectF(0, 0, 300, 200));
    ~ModalView() override;

    static constexpr double fadeSeconds = 0.4;

    uik::UIView *backgroundView() const { return m_background; }
    uik::UIButton *closeButton() const { return m_closeButton; }
    uik::UILabel *closeButtonCountdownLabel() const { return m_countdownLabel; }

    bool scaleToFill() const { return m_scaleToFill; }
    void setScaleToFill(bool scale);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal dialogPadding() const { return m_padding; }
    void setDialogPadding(qreal padding);
    /// The size the panel has when it is not scaled to fill (its content's size).
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);

    /// Puts the background, pinned to the superview's edges, and the panel, centred on its safe area, into
    /// the superview.
    void addToView(uik::UIView *superview);
    /// Adds itself to the superview first when it has none; animated: fades in over 0.4 s, then the
    /// completion; otherwise at once.
    void showAnimated(bool animated, uik::UIView *superview, std::function<void()> completion = {});
    /// Fades out (the completion only when the fade finished) or goes transparent at once; stays in its
    /// superview.
    void hideAnimated(bool animated, std::function<void()> completion = {});
    /// Hides as above, then takes the panel and its background out of their superview, then the completion.
    void dismissAnimated(bool animated, std::function<void()> completion = {});

    /// The panel's and the background's frames for the superview's current size.
    void layoutInSuperview();

protected:
    void paintEvent(QPaintEvent *event) override;
    void layoutSubviews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setAlphaWithBackground(qreal alpha);

    QPointer<uik::UIView> m_background;
    uik::UIButton *m_closeButton = nullptr;
    uik::UILabel *m_countdownLabel = nullptr;
    bool m_scaleToFill = true;
    qreal m_cornerRadius = 20;
    qreal m_padding = 6;
    QSizeF m_contentSize;
};

} // namespace velmorant
