#pragma once

#include "animation_curve.h"
#include "platform/dispatch/scheduler.h"
#include "view_transform.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class QObject;

namespace velmorant::platform::uik {

class UIView;

/// The view properties that animate.
enum class ViewProperty : quint8 { frame, alpha, backgroundColor, transform };
using AnimatableValue = std::variant<QRectF, qreal, QColor, ViewTransform>;

/// When and how an animation block moves its values. UIKit's default curve is ease-in-ease-out.
struct AnimationOptions
{
    Duration delay {0};
    AnimationCurve curve = AnimationCurve::easeInOut();
    /// The key a newer animation ends this one by, besides the view properties it changes.
    const QObject *target = nullptr;
    QString property;
};

/// An animation added to a view's layer by key path, apart from the view's values (which it leaves as they
/// are): "transform.rotation" (or ".z"), "transform.scale" or "opacity".
struct LayerAnimation
{
    QString keyPath;
    double fromValue = 0;
    double toValue = 0;
    Duration duration {0};
    AnimationCurve curve = AnimationCurve::linear();
    /// Added to the view's own value (a rotation turns further; a scale multiplies) instead of replacing it.
    bool additive = false;
    /// With `removedOnCompletion` off, the end value stays on screen after the end.
    bool fillsForwards = false;
    bool removedOnCompletion = true;
};

/// Animations as the screens see them: UIKit's model and presentation. Inside an animation block a view's
/// setters set the new value at once (the getters answer it), and the view shows a presentation that moves
/// from the value on screen to the new one along the curve, one frame at a time on the Scheduler (the
/// virtual clock in tests); the completion runs on the Scheduler when the delay and duration have passed. A
/// newer animation of the same view property (or under the same key) takes over from the value on screen
/// and ends the older one, whose completion learns finished = false. Duration 0 is instant. The frame timer
/// runs only while something moves; views that go away are dropped. Main thread only.
class Animator
{
public:
    using Completion = std::function<void(bool finished)>;

    static Animator &shared();

    /// The animation block: runs `apply`, whose view changes animate. With a duration of 0 nothing is
    /// pending: the values are set and the completion follows on the next turn of the main queue.
    void animate(Duration duration, const AnimationOptions &options, const std::function<void()> &apply,
                 Completion completion = {});
    /// The same with the default curve, keyed by one property of one object.
    void animate(Duration duration, const QObject *target, const QString &property,
                 const std::function<void()> &apply, Completion completion = {});
    /// The same with the default curve and no key.
    void animate(Duration duration, const std::function<void()> &apply, Completion completion = {});
    /// A value from 0 to 1 along the curve, handed to `step` on every frame and once more at the end (1);
    /// for drawings that animate themselves (a chart growing). Ended like a block by a newer one on its key.
    void animateProgress(Duration duration, const AnimationOptions &options, std::function<void(double)> step,
                         Completion completion = {});

    /// A cross-dissolve: the view's contents as they are now fade out over what `apply` makes of them.
    void transition(UIView *view, Duration duration, const AnimationOptions &options,
                    const std::function<void()> &apply, Completion completion = {});
    /// A fade transition on the view's layer: whatever changes in the view next fades in over its present
    /// contents. A newer one under the same key starts afresh from the contents then.
    void addFadeTransition(UIView *view, const QString &key, Duration duration,
                           AnimationCurve curve = AnimationCurve::linear());

    /// Adds a layer animation under the key, replacing the one there.
    void addAnimation(UIView *view, const QString &key, const LayerAnimation &animation);
    void removeAnimation(UIView *view, const QString &key);
    bool hasAnimation(const UIView *view, const QString &key) const;

    /// Ends every running animation at its end state, completions learning finished = true (pictures of a
    /// screen are taken this way). Layer animations that fill forwards stay at their end value.
    void finishAll();

    bool isAnimating(const QObject *target, const QString &property) const;
    /// Animation blocks whose completion is still to come.
    std::size_t runningCount() const { return m_groups.size(); }
    /// Whether the frame timer is waiting for its next frame.
    bool isTicking() const;

    // The views' side.
    /// A view's setter reports a change of its value: inside an animation block (and on a view on screen)
    /// the presentation moves from what is shown to the new value; otherwise what moved stops there.
    void viewChanged(UIView &view, ViewProperty property, const AnimatableValue &before,
                     const AnimatableValue &after);
    /// The value the view shows now for a property whose model value is `model`.
    AnimatableValue presented(const UIView &view, ViewProperty property, const AnimatableValue &model) const;
    /// During a fade transition: the earlier contents and how opaque they still are.
    std::optional<std::pair<QPixmap, qreal>> fadingContents(const UIView &view) const;
    /// The view is going away: nothing of it is touched again.
    void forget(const UIView *view);

private:
    struct Timing
    {
        Duration start {0}; // on the monotonic clock, after the delay
        Duration duration {0};
        AnimationCurve curve = AnimationCurve::linear();
        double progressAt(Duration now) const;
        bool endedAt(Duration now) const { return now >= start + duration; }
    };
    struct Track
    {
        ViewProperty property;
        AnimatableValue from;
        AnimatableValue to;
        Timing timing;
        quint64 group = 0;
    };
    struct KeyedLayerAnimation
    {
        QString key;
        LayerAnimation animation;
        Duration start {0};
    };
    struct Fade
    {
        QString key;
        QPixmap contents;
        Timing timing;
        quint64 group = 0;
    };
    struct ViewAnimations
    {
        QPointer<UIView> view;
        std::vector<Track> tracks;
        std::vector<KeyedLayerAnimation> layer;
        std::optional<Fade> fade;
    };
    struct Stepper
    {
        std::function<void(double)> step;
        Timing timing;
        quint64 group = 0;
    };
    struct Group
    {
        Completion completion;
        TimerId timer = 0;
        std::weak_ptr<Scheduler> scheduler; // the one the timer is on (tests change schedulers)
        std::optional<std::pair<const QObject *, QString>> key;
    };
    struct Transaction
    {
        quint64 group = 0;
        Timing timing;
    };
    using Key = std::pair<const QObject *, QString>;

    Animator() = default;
    /// Runs the block; answers its group, or 0 when it was instant.
    quint64 startBlock(Duration duration, const AnimationOptions &options, const std::function<void()> &apply,
                       Completion completion);
    quint64 beginGroup(Duration duration, const AnimationOptions &options, Completion completion);
    void endGroup(quint64 id);
    /// Ends the group early: its completion hears finished = false; what it moves keeps moving.
    void interrupt(quint64 id, const QString &what);
    void scheduleFrame();
    void frame();
    /// Brings the views' screens up to now and drops what has ended; answers whether anything still moves.
    bool step(Duration now);
    void show(UIView &view, ViewProperty property);
    void showAll(ViewAnimations &animations);
    Duration now() const;

    std::map<quint64, Group> m_groups;
    std::map<Key, quint64> m_keyed;
    std::unordered_map<const UIView *, ViewAnimations> m_views;
    std::vector<Stepper> m_steppers;
    std::vector<Transaction> m_transactions;
    quint64 m_serial = 0;
    TimerId m_frameTimer = 0;
    quint64 m_frameSerial = 0;
    std::weak_ptr<Scheduler> m_frameScheduler;
};

} // namespace velmorant::platform::uik
