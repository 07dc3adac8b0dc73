/*
 * Builds a dialog panel, painted as an opaque black rounded rectangle, and a dimming view that
 * sits just below it in the same superview. addToView inserts both views and installs an event
 * filter on the superview, so each resize reruns layoutInSuperview, which fits the panel into the
 * padded safe area and centres it there. Every fade goes through setAlphaWithBackground, which
 * keeps the background's alpha tied to the panel's. dismissAnimated detaches both views only in
 * the fade's completion. The close button and the countdown label share one square in the
 * top-right corner.
 */
#include "modal_view.h"

#include "dialog_look.h"
#include "platform/qtuikit/animator.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmorant {

namespace {
// The close button is a 30-point square inset 6 points from the panel's top and right edges, and
// the countdown label takes the same square.
constexpr qreal kCloseButtonMargin = 6;
constexpr qreal kCloseButtonSide = 30;
} // namespace

ModalView::ModalView(const QRectF &frame)
    : uik::UIView(frame)
    , m_contentSize(frame.size())
{
    // The background has no parent here; it only gets one when addToView puts it into the
    // superview, which is why the destructor deletes it explicitly.
    m_background = new uik::UIView();
    m_background->setBackgroundColor(Qt::black);
    // 0.6 is the full-strength dim, and setAlphaWithBackground scales it: a panel alpha of 0.5
    // gives the background 0.3.
    m_background->setAlpha(0.6);
    // The dimmed screen takes the touches meant for the screen behind it.
    m_background->setUserInteractionEnabled(true);

    m_closeButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_closeButton->setImage(dialog_look::closeButtonImage());
    m_closeButton->setTintColor(Qt::white);
    m_closeButton->setHidden(true);
    m_closeButton->setKeyEquivalents(uik::UIButton::escapeKey);
    addSubview(m_closeButton);

    m_countdownLabel = new uik::UILabel();
    m_countdownLabel->setTextColor(Qt::white);
    m_countdownLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 21));
    m_countdownLabel->setTextAlignment(Qt::AlignCenter);
    m_countdownLabel->setHidden(true);
    addSubview(m_countdownLabel);
    // Places the button and label for the initial width: a 300-wide frame puts both at x = 264
    // (300 − 6 − 30).
    layoutSubviews();
}

ModalView::~ModalView()
{
    // The background lives in the parent screen's view; it goes with the panel.
    delete m_background.data();
}

void ModalView::setScaleToFill(bool scale)
{
    m_scaleToFill = scale;
    // Until the panel has a superview, layoutInSuperview returns early, so this value only takes
    // effect at the next addToView or resize.
    layoutInSuperview();
}

void ModalView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    // The radius only affects painting, so a repaint is enough and the frame stays as it is.
    update();
}

void ModalView::setDialogPadding(qreal padding)
{
    m_padding = padding;
    layoutInSuperview();
}

void ModalView::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    layoutInSuperview();
}

void ModalView::addToView(uik::UIView *superview)
{
    if (!superview)
        return;
    // The background is added first, so the panel added after it lies above it.
    if (m_background)
        superview->addSubview(m_background);
    superview->addSubview(this);
    // The filter lets eventFilter see the superview's resizes; dismissAnimated removes it again.
    superview->installEventFilter(this);
    layoutInSuperview();
}

void ModalView::layoutInSuperview()
{
    auto *parent = superview();
    if (!parent)
        return;
    if (m_background)
        m_background->setFrame(parent->bounds());
    // Example: a 400×300 safe area with padding 6 gives room of 388×288 (clamped at zero). With
    // scaleToFill the panel takes all of it; otherwise a 300×200 content size stays 300×200, while
    // 500×200 is cut to 388×200. Either way the panel is centred on the safe area.
    const QRectF safe = parent->safeAreaInsets().inset(parent->bounds());
    const QSizeF room(std::max(0.0, safe.width() - 2 * m_padding),
                      std::max(0.0, safe.height() - 2 * m_padding));
    const QSizeF size = m_scaleToFill ? room : m_contentSize.boundedTo(room);
    QRectF panel(QPointF(), size);
    panel.moveCenter(safe.center());
    setFrame(panel);
}

void ModalView::layoutSubviews()
{
    const QRectF button(bounds().width() - kCloseButtonMargin - kCloseButtonSide, kCloseButtonMargin,
                        kCloseButtonSide, kCloseButtonSide);
    m_closeButton->setFrame(button);
    // The label lies exactly over the button, and raising it last keeps it above the button.
    m_countdownLabel->setFrame(button);
    m_closeButton->raise();
    m_countdownLabel->raise();
}

bool ModalView::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the parent widget trigger a relayout; every event still goes to the base
    // class's filter, whose result is returned.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layoutInSuperview();
    return uik::UIView::eventFilter(watched, event);
}

void ModalView::setAlphaWithBackground(qreal alpha)
{
    setAlpha(alpha);
    if (m_background)
        m_background->setAlpha(0.6 * alpha);
}

void ModalView::showAnimated(bool animated, uik::UIView *superview, std::function<void()> completion)
{
    // A panel already in a superview ignores the argument, which lets uncover pass nullptr.
    if (!this->superview())
        addToView(superview);
    setHidden(false);
    if (m_background)
        m_background->setHidden(false);
    if (!animated) {
        setAlphaWithBackground(1);
        if (completion)
            completion();
        return;
    }
    // The fade starts from fully transparent, and the completion runs whatever the finished flag
    // says.
    setAlphaWithBackground(0);
    uik::Animator::shared().animate(
        platform::seconds(fadeSeconds), this, QStringLiteral("alpha"), [this] { setAlphaWithBackground(1); },
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

void ModalView::hideAnimated(bool animated, std::function<void()> completion)
{
    if (!animated) {
        setAlphaWithBackground(0);
        if (completion)
            completion();
        return;
    }
    uik::Animator::shared().animate(
        platform::seconds(fadeSeconds), this, QStringLiteral("alpha"), [this] { setAlphaWithBackground(0); },
        [completion = std::move(completion)](bool finished) {
            // Unlike showing, an interrupted fade-out skips the completion, so dismissAnimated's
            // removal only follows a finished fade.
            if (finished && completion)
                completion();
        });
}

void ModalView::dismissAnimated(bool animated, std::function<void()> completion)
{
    // If the panel is deleted during the fade, the QPointer turns null and only the caller's
    // completion runs.
    QPointer<ModalView> self(this);
    hideAnimated(animated, [self, completion = std::move(completion)] {
        if (self) {
            if (auto *parent = self->parentWidget())
                parent->removeEventFilter(self);
            // The panel stays the controller's view; only its place in the parent screen goes.
            self->hide();
            // Clearing the parent takes the panel out of the superview without deleting it.
            self->setParent(nullptr);
            if (self->m_background) {
                self->m_background->hide();
                self->m_background->setParent(nullptr);
            }
        }
        if (completion)
            completion();
    });
}

void ModalView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // Opaque: the white texts of a panel would otherwise mix with the texts of the screen behind it.
    painter.fillPath(path, Qt::black);
}

} // namespace velmorant
