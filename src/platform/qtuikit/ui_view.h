#pragma once

#include "geometry.h"
#include "ui_image.h"
#include "view_transform.h"

#include <QBrush>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant::platform::uik {

class UIViewController;
class UIView;
class UIGestureRecognizer;
class CALayer;
class LayerBorder;
class SublayerOverflow;
enum class ViewProperty : quint8;

/// Objects kept alive as long as their holder, each under a key (UIKit's associated objects): closure
/// holders attach themselves to the control or item that triggers them this way.
class AssociatedObjects
{
public:
    void setAssociatedObject(const void *key, std::shared_ptr<void> object);
    std::shared_ptr<void> associatedObject(const void *key) const;
    std::size_t associatedObjectCount() const { return m_objects.size(); }

private:
    std::map<const void *, std::shared_ptr<void>> m_objects;
};

/// The drawing properties of a view's layer.
struct Layer
{
    qreal cornerRadius = 0;
    qreal borderWidth = 0;
    QColor borderColor = Qt::black;
    QColor shadowColor = Qt::black;
    qreal shadowOpacity = 0;
    QPointF shadowOffset {0, -3};
    qreal shadowRadius = 3;
    bool masksToBounds = false;

    bool showsBorder() const { return borderWidth > 0 && borderColor.isValid() && borderColor.alpha() > 0; }
};

/// A layout constraint kept as a record: the layer lays views out in code, but screens read and change
/// constants and priorities as UIKit screens do.
struct LayoutConstraint
{
    enum class Attribute {
        none,
        left,
        right,
        top,
        bottom,
        leading,
        trailing,
        width,
        height,
        centerX,
        centerY
    };

    QPointer<UIView> firstItem;
    Attribute firstAttribute = Attribute::none;
    QPointer<UIView> secondItem;
    Attribute secondAttribute = Attribute::none;
    qreal multiplier = 1;
    qreal constant = 0;
    float priority = 1000;
    bool active = true;
    QString identifier;
};

/// A view: a widget with a frame in points, alpha, a layer, a tag and its own layout hook. Lifecycle never
/// comes from show and hide events (the controllers drive it). A superview owns its subviews, as Qt's
/// parent does. Main thread only.
class UIView : public QWidget, public AssociatedObjects
{
    Q_OBJECT
public:
    explicit UIView(const QRectF &frame = {}, QWidget *parent = nullptr);
    ~UIView() override;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }
    QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF &center);

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    /// This view or the first subview (depth first) with the tag.
    UIView *viewWithTag(int tag);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor tintColor() const;
    void setTintColor(const QColor &color);
    bool isUserInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool enabled);
    bool clipsToBounds() const { return m_layer.masksToBounds; }
    void setClipsToBounds(bool clips);

    /// The border is drawn over everything the view shows, its subviews included.
    Layer &layer() { return m_layer; }
    const Layer &layer() const { return m_layer; }
    /// Redraws after the layer was changed.
    void setNeedsDisplay();

    // Hierarchy.
    /// Takes ownership of the view (a scroll view puts it into its content).
    virtual void addSubview(UIView *view);
    void insertSubview(UIView *view, int index);
    /// Takes the view out of its superview and deletes it, as the superview held the last reference.
    void removeFromSuperview();
    UIView *superview() const;
    std::vector<UIView *> subviews() const;
    void bringSubviewToFront(UIView *view);
    void sendSubviewToBack(UIView *view);

    // Layout.
    /// Marks the view for layout, which runs on the next turn of the main queue unless something lays the
    /// view out before.
    void setNeedsLayout();
    /// Lays out now when marked; a view is marked from its construction until its first layout, and lays
    /// out when it comes on view. A controller's root view tells its controller before and after.
    void layoutIfNeeded();
    virtual void layoutSubviews() { }
    virtual QSizeF intrinsicContentSize() const { return {-1, -1}; }
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit();
    /// The parts of the view the window's bars and edges cover, from the screen's safe area.
    EdgeInsets safeAreaInsets() const;
    QRectF convertRect(const QRectF &rect, const UIView *to) const;
    QPointF convertPoint(const QPointF &point, const UIView *to) const;

    void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
    const std::vector<std::shared_ptr<LayoutConstraint>> &constraints() const { return m_constraints; }
    std::shared_ptr<LayoutConstraint> constraintWithIdentifier(const QString &identifier) const;

    void addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer> &recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>> &gestureRecognizers() const
    {
        return m_recognizers;
    }
    /// A gesture recognizer took the touch that began on this view or inside it: what the press began here
    /// (a highlight, a drag, a row to select) is dropped, as its release will not come.
    virtual void touchesCancelled() { }

    /// The controller whose root view this is, if any.
    std::shared_ptr<UIViewController> viewController() const { return m_controller.lock(); }
    /// The controller of the nearest view, from the widget outwards, that is a controller's root view: the
    /// screen the widget is shown on, whose a tap on it is; none outside every screen.
    static std::shared_ptr<UIViewController> owningController(const QWidget *widget);
    void setViewController(std::weak_ptr<UIViewController> controller)
    {
        m_controller = std::move(controller);
    }

    /// Qt geometry from a frame in points.
    static QRect toPixels(const QRectF &frame);

    // Looks: sublayers, a tiled background picture, and how subviews follow a change of size.
    /// Sublayers are drawn in order over the view's own content and under its subviews; beyond the bounds
    /// too unless the view clips. A layer moves here from the view it was in.
    void addSublayer(std::shared_ptr<CALayer> layer);
    void insertSublayer(std::shared_ptr<CALayer> layer, int index);
    std::vector<std::shared_ptr<CALayer>> sublayers() const { return m_sublayers; }
    /// Draws the sublayers in the view's coordinates.
    void paintSublayers(QPainter &painter) const;
    /// A picture tiled from the view's top-left corner, drawn instead of the background colour while set.
    std::optional<UIImage> backgroundPatternImage() const { return m_backgroundPattern; }
    void setBackgroundPatternImage(std::optional<UIImage> image);
    /// What follows the superview's size: the margins, width and height named here share a change of its
    /// size in proportion to their lengths; the others keep theirs.
    enum AutoresizingMask : unsigned {
        flexibleNone = 0,
        flexibleLeftMargin = 1u << 0,
        flexibleWidth = 1u << 1,
        flexibleRightMargin = 1u << 2,
        flexibleTopMargin = 1u << 3,
        flexibleHeight = 1u << 4,
        flexibleBottomMargin = 1u << 5,
    };
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }

    // Animation. The getters above answer the model, the value last set; while the Animator moves a value,
    // the screen shows the presentation, on its way from the earlier value to the model.
    ViewTransform transform() const { return m_transform; }
    /// Turns and scales what the view draws (subviews included) about its centre; the frame stays the
    /// untransformed box.
    void setTransform(const ViewTransform &transform);
    QRectF presentationFrame() const;
    qreal presentationAlpha() const;
    QColor presentationBackgroundColor() const;
    ViewTransform presentationTransform() const;
    /// Puts the property's presented value on screen (the Animator calls it on every frame).
    void showPresentation(ViewProperty property);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    /// Fills the background, honouring the corner radius. The border comes last, over the subviews.
    void paintBackground(QPainter &painter);
    /// Draws the sublayers after whatever the view's own paintEvent drew.
    bool event(QEvent *event) override;
    /// Whether the layer's shadow is drawn now; a subclass that stops casting it calls setNeedsDisplay.
    virtual bool castsShadow() const { return true; }

private:
    /// Puts the view's widget at the rectangle, remembering the size it was given.
    void giveGeometry(const QRect &pixels);
    void applyAlpha();
    void updateMask();
    /// Makes the border's widget once the layer has a border, and keeps it over the view.
    void refreshLayerBorder();

    QRectF m_frame;
    /// The size this view last gave its widget: a resize to any other came from outside.
    QSize m_givenSize;
    qreal m_alpha = 1;
    bool m_hidden = false;
    int m_tag = 0;
    QColor m_backgroundColor;
    QColor m_tintColor;
    bool m_interaction = true;
    bool m_needsLayout = true;
    bool m_layoutPosted = false;
    bool m_inLayout = false;
    Layer m_layer;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_recognizers;
    std::weak_ptr<UIViewController> m_controller;

    // Looks.
    friend class CALayer;
    friend class UIViewController;
    void removeSublayer(const CALayer *layer);
    void sublayersChanged();
    QBrush backgroundBrush() const;
    void autoresizeSubviews(const QSizeF &oldSize);
    std::vector<std::shared_ptr<CALayer>> m_sublayers;
    QPointer<SublayerOverflow> m_sublayerOverflow;
    QPointer<LayerBorder> m_layerBorder;
    std::optional<UIImage> m_backgroundPattern;
    unsigned m_autoresizingMask = flexibleNone;
    bool m_autoresizesSubviews = true;
    ViewTransform m_transform;
};

} // namespace velmorant::platform::uik
