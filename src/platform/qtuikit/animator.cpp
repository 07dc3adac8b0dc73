/*
 * Runs view animations on one shared animator. An animation block pushes a transaction whose
 * timing the views' setters pick up through viewChanged, which records a track from the value on
 * screen to the new one. Layer animations, cross-fades of a grabbed snapshot and progress steppers
 * run beside the tracks. Each block's group has a scheduler timer that ends it, runs its steppers
 * to 1, shows the final values and calls its completion with true. A newer block on the same
 * target and property interrupts the older one, and that one's completion is posted with false. A
 * frame timer steps everything while anything moves, and views ask presented and fadingContents
 * what to draw.
 */
#include "animator.h"

#include "trace.h"
#include "ui_view.h"

#include <QGraphicsEffect>
#include <algorithm>
#include <cmath>

namespace velmorant::platform::uik {

namespace {

/// One frame at 60 frames a second.
constexpr Duration kFrameInterval {16};

// A p of 0 gives a and 1 gives b. A spring curve's progress above 1 overshoots: mix(10, 20, 1.1)
// is 21.
qreal mix(qreal a, qreal b, double p)
{
    return a + (b - a) * p;
}

QColor mix(QColor a, QColor b, double p)
{
    // No colour (nothing drawn) fades as the other colour made transparent.
    if (!a.isValid())
        a = b.isValid() ? QColor(b.red(), b.green(), b.blue(), 0) : QColor(Qt::transparent);
    // When both colours are invalid, a has already become transparent black, so b becomes the
    // same.
    if (!b.isValid())
        b = QColor(a.red(), a.green(), a.blue(), 0);
    // Channels are clamped to 0..1 because a progress above 1 would carry them past the ends.
    auto channel = [p](float x, float y) {
        return std::clamp(static_cast<float>(mix(x, y, p)), 0.0f, 1.0f);
    };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), channel(a.alphaF(), b.alphaF()));
}

// Position and size move separately, each in a straight line.
QRectF mix(const QRectF &a, const QRectF &b, double p)
{
    return QRectF(mix(a.x(), b.x(), p), mix(a.y(), b.y(), p), mix(a.width(), b.width(), p),
                  mix(a.height(), b.height(), p));
}

// Rotation and the two scales move independently; the rotation goes straight between its two
// numbers, with no wrapping.
ViewTransform mix(const ViewTransform &a, const ViewTransform &b, double p)
{
    return {mix(a.rotation, b.rotation, p), mix(a.scaleX, b.scaleX, p), mix(a.scaleY, b.scaleY, p)};
}

// At 0 and 1 an end is returned exactly. Values of different alternatives cannot be mixed, so they
// jump to the target. Otherwise the visitor calls the mix for the type of from, with the same type
// taken out of to.
AnimatableValue interpolate(const AnimatableValue &from, const AnimatableValue &to, double p)
{
    if (p == 0)
        return from;
    if (p == 1 || from.index() != to.index())
        return to;
    return std::visit(
        [&](const auto &a) -> AnimatableValue { return mix(a, std::get<std::decay_t<decltype(a)>>(to), p); },
        from);
}

// Gives the name for the trace line when a property's motion is replaced.
QString nameOf(ViewProperty property)
{
    switch (property) {
    case ViewProperty::frame:
        return QStringLiteral("frame");
    case ViewProperty::alpha:
        return QStringLiteral("alpha");
    case ViewProperty::backgroundColor:
        return QStringLiteral("backgroundColor");
    case ViewProperty::transform:
        return QStringLiteral("transform");
    }
    return {};
}

/// The view property a layer key path moves; none for key paths this layer does not draw.
std::optional<ViewProperty> propertyOf(const QString &keyPath)
{
    // Both rotation paths and the scale map to transform; presented tells them apart by the key
    // path again.
    if (keyPath == QLatin1String("transform.rotation") || keyPath == QLatin1String("transform.rotation.z")
        || keyPath == QLatin1String("transform.scale"))
        return ViewProperty::transform;
    if (keyPath == QLatin1String("opacity"))
        return ViewProperty::alpha;
    return std::nullopt;
}

/// The view's contents as drawn without its presentation (no fade, turn or translucency of its own).
QPixmap contentsOf(UIView &view)
{
    QGraphicsEffect *effect = view.graphicsEffect();
    // The effect is switched back on only if it was on before, so an effect that was disabled
    // stays disabled.
    const bool enabled = effect && effect->isEnabled();
    if (enabled)
        effect->setEnabled(false);
    QPixmap contents = view.grab();
    if (enabled)
        effect->setEnabled(true);
    return contents;
}

} // namespace

// A duration of zero or less jumps: the progress is 0 before the start and 1 from it on. Otherwise
// the fraction is the time elapsed over the duration, so 150 ms into 300 ms gives 0.5, which the
// curve then maps. During a delay the fraction is negative, and the curve gives 0.
double Animator::Timing::progressAt(Duration now) const
{
    if (duration <= Duration::zero())
        return now >= start ? 1.0 : 0.0;
    const double fraction
        = std::chrono::duration<double>(now - start) / std::chrono::duration<double>(duration);
    return curve.progress(fraction, std::chrono::duration<double>(duration).count());
}

Animator &Animator::shared()
{
    // Never destroyed: views deleted during the process's exit still report to it.
    static auto *animator = new Animator;
    return *animator;
}

Duration Animator::now() const
{
    return Scheduler::shared().monotonicNow();
}

// Ids start at 1, which leaves 0 for a transaction without a group. The timer fires after the
// delay (clamped at zero) plus the duration and ends the group. The scheduler is kept so that
// interrupt cancels the timer where it was posted. A keyed group becomes its key's current group.
quint64 Animator::beginGroup(Duration duration, const AnimationOptions &options, Completion completion)
{
    const quint64 id = ++m_serial;
    Group group;
    group.completion = std::move(completion);
    group.scheduler = Scheduler::sharedPointer();
    group.timer = Scheduler::shared().postAfter(std::max(options.delay, Duration::zero()) + duration,
                                                [this, id] { endGroup(id); });
    if (options.target) {
        group.key = Key {options.target, options.property};
        m_keyed[*group.key] = id;
    }
    m_groups.emplace(id, std::move(group));
    return id;
}

// Cancels the group's timer and removes its steppers. It drops the key only if the key still names
// this id, because a newer group may own it. The completion is posted with false, so it runs after
// the current call. The group's tracks and fade stay and keep moving to their ends.
void Animator::interrupt(quint64 id, const QString &what)
{
    auto it = m_groups.find(id);
    if (it == m_groups.end())
        return;
    // The group is moved out and erased before anything runs, so a reentrant call finds it gone.
    Group group = std::move(it->second);
    m_groups.erase(it);
    if (auto owner = group.scheduler.lock())
        owner->cancel(group.timer);
    if (group.key) {
        if (auto keyed = m_keyed.find(*group.key); keyed != m_keyed.end() && keyed->second == id)
            m_keyed.erase(keyed);
    }
    std::erase_if(m_steppers, [id](const Stepper &stepper) { return stepper.group == id; });
    trace(QStringLiteral("animation"), what + QLatin1String(" interrupted"));
    if (group.completion)
        Scheduler::shared().post([completion = std::move(group.completion)] { completion(false); });
}

// Runs from the group's timer. Tracks and a fade of this group are removed and collected first.
// Then come the shows, the steppers at 1 and the completion, in that order, after all bookkeeping
// is done.
void Animator::endGroup(quint64 id)
{
    auto it = m_groups.find(id);
    if (it == m_groups.end())
        return;
    Group group = std::move(it->second);
    m_groups.erase(it);
    if (group.key) {
        if (auto keyed = m_keyed.find(*group.key); keyed != m_keyed.end() && keyed->second == id)
            m_keyed.erase(keyed);
    }
    // Its values are on screen exactly when the completion runs, whenever the last frame was.
    std::vector<std::pair<QPointer<UIView>, ViewProperty>> shown;
    for (auto &[view, animations] : m_views) {
        std::erase_if(animations.tracks, [&](const Track &track) {
            if (track.group != id)
                return false;
            shown.emplace_back(animations.view, track.property);
            return true;
        });
        if (animations.fade && animations.fade->group == id) {
            animations.fade.reset();
            shown.emplace_back(animations.view, ViewProperty::alpha);
        }
    }
    std::vector<std::function<void(double)>> steps;
    std::erase_if(m_steppers, [&](Stepper &stepper) {
        if (stepper.group != id)
            return false;
        steps.push_back(std::move(stepper.step));
        return true;
    });
    // The QPointer turns null for a view deleted meanwhile, and that view is skipped.
    for (const auto &[view, property] : shown) {
        if (view)
            show(*view, property);
    }
    for (const auto &step : steps)
        step(1.0);
    // Unlike interrupt, the completion here is called directly, with true.
    if (group.completion)
        group.completion(true);
}

void Animator::animate(Duration duration, const AnimationOptions &options, const std::function<void()> &apply,
                       Completion completion)
{
    startBlock(duration, options, apply, std::move(completion));
}

// Returns the group id, or 0 for a block of no time, which has no group. viewChanged reads the
// transaction pushed around apply; it is popped right after, so setters called outside apply are
// not animated. A delay of 100 ms and a duration of 200 ms give tracks running from now + 100 to
// now + 300.
quint64 Animator::startBlock(Duration duration, const AnimationOptions &options,
                             const std::function<void()> &apply, Completion completion)
{
    assertMainThread();
    if (options.target) {
        // A block on the same target and property first interrupts the older one.
        if (auto it = m_keyed.find({options.target, options.property}); it != m_keyed.end())
            interrupt(it->second, options.property);
    }
    if (duration <= Duration::zero()) {
        // Inside a block of no time, setters drop what was moving and show the new values.
        m_transactions.push_back({});
        if (apply)
            apply();
        m_transactions.pop_back();
        // The completion is posted rather than called, so it runs after the caller, as it does for
        // timed blocks.
        if (completion)
            Scheduler::shared().post([completion = std::move(completion)] { completion(true); });
        return 0;
    }
    const quint64 id = beginGroup(duration, options, std::move(completion));
    m_transactions.push_back(
        {id, Timing {now() + std::max(options.delay, Duration::zero()), duration, options.curve}});
    if (apply)
        apply();
    m_transactions.pop_back();
    return id;
}

void Animator::animate(Duration duration, const QObject *target, const QString &property,
                       const std::function<void()> &apply, Completion completion)
{
    AnimationOptions options;
    options.target = target;
    options.property = property;
    animate(duration, options, apply, std::move(completion));
}

void Animator::animate(Duration duration, const std::function<void()> &apply, Completion completion)
{
    animate(duration, AnimationOptions {}, apply, std::move(completion));
}

// Without time or a step, the step is called once with 1 inside a block of no time. Otherwise a
// group with nothing to apply starts and the step gets 0 at once. A stepper then calls it each
// frame with the curve's progress until the group ends and calls it with 1.
void Animator::animateProgress(Duration duration, const AnimationOptions &options,
                               std::function<void(double)> step, Completion completion)
{
    assertMainThread();
    if (duration <= Duration::zero() || !step) {
        animate(
            Duration::zero(), options,
            [&] {
                if (step)
                    step(1.0);
            },
            std::move(completion));
        return;
    }
    const quint64 id = startBlock(duration, options, {}, std::move(completion));
    step(0.0);
    if (!m_groups.count(id))
        return; // the first step started a newer one on the same key
    m_steppers.push_back({std::move(step),
                          Timing {now() + std::max(options.delay, Duration::zero()), duration, options.curve},
                          id});
    scheduleFrame();
}

// A cross-fade: the view is grabbed as it is now, then the changes apply at once. fadingContents
// then hands out the snapshot with an opacity falling from 1 to 0. A null or hidden view, or no
// time, just applies the changes.
void Animator::transition(UIView *view, Duration duration, const AnimationOptions &options,
                          const std::function<void()> &apply, Completion completion)
{
    assertMainThread();
    if (!view || duration <= Duration::zero() || !view->isVisible()) {
        animate(Duration::zero(), options, apply, std::move(completion));
        return;
    }
    if (options.target) {
        if (auto it = m_keyed.find({options.target, options.property}); it != m_keyed.end())
            interrupt(it->second, options.property);
    }
    // The grab comes before the changes apply, so it holds the old contents.
    QPixmap contents = contentsOf(*view);
    const quint64 id = beginGroup(duration, options, std::move(completion));
    auto &animations = m_views[view];
    animations.view = view;
    // A view holds one fade: a running fade is replaced, and its group is interrupted so that its
    // completion reports false.
    const std::optional<quint64> older
        = animations.fade ? std::optional(animations.fade->group) : std::nullopt;
    animations.fade
        = Fade {QStringLiteral("transition"), std::move(contents),
                Timing {now() + std::max(options.delay, Duration::zero()), duration, options.curve}, id};
    if (older)
        interrupt(*older, QStringLiteral("transition"));
    // The changes under a dissolve are not animated one by one.
    m_transactions.push_back({});
    if (apply)
        apply();
    m_transactions.pop_back();
    show(*view, ViewProperty::alpha);
    scheduleFrame();
}

// A fade with group 0: it has no timer, completion or key, and step drops it once its time has
// run. Interrupting an older fade whose group is also 0 finds no group and does nothing.
void Animator::addFadeTransition(UIView *view, const QString &key, Duration duration, AnimationCurve curve)
{
    assertMainThread();
    if (!view || duration <= Duration::zero() || !view->isVisible())
        return;
    QPixmap contents = contentsOf(*view);
    auto &animations = m_views[view];
    animations.view = view;
    const std::optional<quint64> older
        = animations.fade ? std::optional(animations.fade->group) : std::nullopt;
    animations.fade = Fade {key, std::move(contents), Timing {now(), duration, curve}, 0};
    if (older)
        interrupt(*older, key);
    show(*view, ViewProperty::alpha);
    scheduleFrame();
}

// Key paths that map to no view property are ignored. An animation under a key already in use
// replaces it and starts now. The start time is kept so that presented and step can rebuild its
// timing.
void Animator::addAnimation(UIView *view, const QString &key, const LayerAnimation &animation)
{
    assertMainThread();
    const auto property = view ? propertyOf(animation.keyPath) : std::nullopt;
    if (!property)
        return;
    auto &animations = m_views[view];
    animations.view = view;
    auto &layer = animations.layer;
    std::erase_if(layer, [&](const KeyedLayerAnimation &entry) { return entry.key == key; });
    layer.push_back({key, animation, now()});
    show(*view, *property);
    scheduleFrame();
}

void Animator::removeAnimation(UIView *view, const QString &key)
{
    assertMainThread();
    auto it = m_views.find(view);
    if (it == m_views.end())
        return;
    std::vector<ViewProperty> shown;
    // Each property the removed animation moved is shown again, so the view's own value returns at
    // once.
    std::erase_if(it->second.layer, [&](const KeyedLayerAnimation &entry) {
        if (entry.key != key)
            return false;
        if (const auto property = propertyOf(entry.animation.keyPath))
            shown.push_back(*property);
        return true;
    });
    for (ViewProperty property : shown)
        show(*view, property);
}

bool Animator::hasAnimation(const UIView *view, const QString &key) const
{
    auto it = m_views.find(view);
    return it != m_views.end()
        && std::any_of(it->second.layer.begin(), it->second.layer.end(),
                       [&](const KeyedLayerAnimation &entry) { return entry.key == key; });
}

// A view's setter reports its value before and after a change. With no timed transaction, or on a
// hidden view, a running track for the property is dropped and the new value stands. Inside one,
// setting the property again in the same group retargets the track. A track of another group is
// replaced by one from the value on screen, and that group is interrupted. Otherwise a new track
// starts from before, unless nothing changes.
void Animator::viewChanged(UIView &view, ViewProperty property, const AnimatableValue &before,
                           const AnimatableValue &after)
{
    const Transaction *transaction = m_transactions.empty() ? nullptr : &m_transactions.back();
    // Only what someone can see moves: a view being built, or off screen, takes its values at once.
    const bool animated = transaction && transaction->group != 0 && view.isVisible();
    auto it = m_views.find(&view);
    Track *running = nullptr;
    if (it != m_views.end()) {
        for (Track &track : it->second.tracks) {
            if (track.property == property)
                running = &track;
        }
    }
    if (!animated) {
        if (running)
            std::erase_if(it->second.tracks, [&](const Track &track) { return &track == running; });
        return;
    }
    if (running && running->group == transaction->group) {
        running->to = after; // set twice in one block: one motion to the last value
        return;
    }
    // Starting from the interpolated value keeps the motion continuous: halfway through a linear
    // move from 0 to 1, a new target of 0 starts its track at 0.5.
    const AnimatableValue shown
        = running ? interpolate(running->from, running->to, running->timing.progressAt(now())) : before;
    if (running) {
        const quint64 older = running->group;
        *running = Track {property, shown, after, transaction->timing, transaction->group};
        interrupt(older, nameOf(property));
    } else {
        if (shown == after)
            return;
        auto &animations = m_views[&view];
        animations.view = &view;
        animations.tracks.push_back({property, shown, after, transaction->timing, transaction->group});
    }
    scheduleFrame();
}

// Starts from the model value, which a track's interpolation replaces. Layer animations on the
// same property then apply in order. An additive one adds to alpha or rotation and multiplies the
// scales; any other one replaces the value.
AnimatableValue Animator::presented(const UIView &view, ViewProperty property,
                                    const AnimatableValue &model) const
{
    auto it = m_views.find(&view);
    if (it == m_views.end())
        return model;
    const Duration at = now();
    AnimatableValue value = model;
    for (const Track &track : it->second.tracks) {
        if (track.property == property)
            value = interpolate(track.from, track.to, track.timing.progressAt(at));
    }
    for (const KeyedLayerAnimation &entry : it->second.layer) {
        const LayerAnimation &a = entry.animation;
        if (propertyOf(a.keyPath) != property)
            continue;
        const Timing timing {entry.start, a.duration, a.curve};
        // An ended layer animation counts only when it fills forwards and is kept. In that case
        // the progress of 1 holds toValue; any other ended animation adds nothing.
        if (timing.endedAt(at) && !(a.fillsForwards && !a.removedOnCompletion))
            continue;
        const double v = mix(a.fromValue, a.toValue, timing.progressAt(at));
        if (property == ViewProperty::alpha) {
            qreal &alpha = std::get<qreal>(value);
            alpha = a.additive ? alpha + v : v;
        } else if (a.keyPath == QLatin1String("transform.scale")) {
            ViewTransform &t = std::get<ViewTransform>(value);
            t.scaleX = a.additive ? t.scaleX * v : v;
            t.scaleY = a.additive ? t.scaleY * v : v;
        } else {
            ViewTransform &t = std::get<ViewTransform>(value);
            t.rotation = a.additive ? t.rotation + v : v;
        }
    }
    return value;
}

std::optional<std::pair<QPixmap, qreal>> Animator::fadingContents(const UIView &view) const
{
    auto it = m_views.find(&view);
    if (it == m_views.end() || !it->second.fade)
        return std::nullopt;
    const Fade &fade = *it->second.fade;
    // The opacity is one minus the progress: a quarter of the way through a linear fade gives
    // 0.75. Before a delayed start the progress is 0, so the snapshot shows in full.
    const qreal opacity = 1 - fade.timing.progressAt(now());
    if (opacity <= 0)
        return std::nullopt;
    return std::pair(fade.contents, opacity);
}

void Animator::forget(const UIView *view)
{
    // Drops the view's tracks, layer animations and fade at once; their groups still end on their
    // timers.
    m_views.erase(view);
}

void Animator::show(UIView &view, ViewProperty property)
{
    view.showPresentation(property);
}

// At most one frame is pending. A pending timer on the current scheduler is kept. A new scheduler
// gets its own timer, and the serial turns the old timer's callback into a no-op.
void Animator::scheduleFrame()
{
    const auto scheduler = Scheduler::sharedPointer();
    if (m_frameTimer != 0 && m_frameScheduler.lock() == scheduler)
        return;
    m_frameScheduler = scheduler;
    // A frame left on a scheduler that was replaced (tests) must not stop the frames of the new one.
    const quint64 serial = ++m_frameSerial;
    m_frameTimer = scheduler->postAfter(kFrameInterval, [this, serial] {
        if (serial != m_frameSerial)
            return;
        m_frameTimer = 0;
        frame();
    });
}

bool Animator::isTicking() const
{
    return m_frameTimer != 0 && m_frameScheduler.lock() == Scheduler::sharedPointer();
}

void Animator::frame()
{
    // Another frame is scheduled only while something still moves, so the ticking stops once all
    // is still.
    if (step(now()))
        scheduleFrame();
}

// Advances everything to at. Views whose QPointer went null are erased first. Ended tracks, ended
// fades, ended steppers and ended layer animations that are removed on completion all go, as do
// views left with nothing. Returns whether anything still runs.
bool Animator::step(Duration at)
{
    bool moving = false;
    std::vector<std::pair<QPointer<UIView>, ViewProperty>> shown;
    for (auto it = m_views.begin(); it != m_views.end();) {
        ViewAnimations &animations = it->second;
        if (!animations.view) {
            it = m_views.erase(it);
            continue;
        }
        std::erase_if(animations.tracks, [&](const Track &track) {
            // Every track is shown this frame, even an ended one, whose last show puts the view's
            // own value on screen.
            shown.emplace_back(animations.view, track.property);
            moving = moving || !track.timing.endedAt(at);
            return track.timing.endedAt(at);
        });
        std::erase_if(animations.layer, [&](KeyedLayerAnimation &entry) {
            const LayerAnimation &a = entry.animation;
            const auto property = propertyOf(a.keyPath);
            const bool ended = Timing {entry.start, a.duration, a.curve}.endedAt(at);
            // Once ended, the screen is brought to the end (held or the view's own value) once more; then a
            // kept animation rests.
            const bool settled = ended && entry.start + a.duration < at - kFrameInterval;
            if (property && !settled)
                shown.emplace_back(animations.view, *property);
            moving = moving || !ended;
            // Kept animations stay in the list so that presented can hold their end value.
            return ended && a.removedOnCompletion;
        });
        if (animations.fade) {
            shown.emplace_back(animations.view, ViewProperty::alpha);
            if (animations.fade->timing.endedAt(at))
                animations.fade.reset();
            else
                moving = true;
        }
        if (animations.tracks.empty() && animations.layer.empty() && !animations.fade)
            it = m_views.erase(it);
        else
            ++it;
    }
    // Steps are collected with their values and called after the views are shown. A step that
    // starts a new progress animation can then add to m_steppers without disturbing this pass.
    std::vector<std::pair<std::function<void(double)>, double>> steps;
    std::erase_if(m_steppers, [&](const Stepper &stepper) {
        const bool ended = stepper.timing.endedAt(at);
        steps.emplace_back(stepper.step, ended ? 1.0 : stepper.timing.progressAt(at));
        moving = moving || !ended;
        return ended;
    });
    // Views lay out and report changes while being shown: the bookkeeping above is done by then.
    for (const auto &[view, property] : shown) {
        if (view)
            show(*view, property);
    }
    for (const auto &[stepTo, value] : steps)
        stepTo(value);
    return moving;
}

// Jumps every animation to its end. Tracks and fades are dropped, and running layer animations are
// moved so that they end now. Then the group timers are cancelled, the views are shown, the
// steppers get 1 and the completions get true. This repeats until a round finds nothing, up to 100
// rounds.
void Animator::finishAll()
{
    assertMainThread();
    // Completions may start further animations (a bar creeping on): those end too, within reason.
    for (int round = 0; round < 100; ++round) {
        const Duration at = now();
        bool anything = !m_groups.empty() || !m_steppers.empty();
        for (auto &[view, animations] : m_views) {
            anything = anything || !animations.tracks.empty() || animations.fade.has_value();
            animations.tracks.clear();
            animations.fade.reset();
            std::erase_if(animations.layer, [&](KeyedLayerAnimation &entry) {
                const LayerAnimation &a = entry.animation;
                if (!Timing {entry.start, a.duration, a.curve}.endedAt(at)) {
                    anything = true;
                    // Moving the start back by the duration puts its end at this moment, so a
                    // kept, filling animation holds its end value.
                    entry.start = at - a.duration;
                }
                return a.removedOnCompletion;
            });
        }
        if (!anything)
            return;
        // Views are collected before the ones without layer animations are erased, so each of them
        // is still shown.
        std::vector<QPointer<UIView>> views;
        for (auto &[view, animations] : m_views)
            views.push_back(animations.view);
        std::erase_if(m_views, [](const auto &entry) { return entry.second.layer.empty(); });
        // Groups and steppers are moved out and the members emptied before any completion runs, so
        // animations that completions start belong to the next round.
        auto groups = std::move(m_groups);
        m_groups.clear();
        m_keyed.clear();
        auto steppers = std::move(m_steppers);
        m_steppers.clear();
        for (auto &[id, group] : groups) {
            if (auto owner = group.scheduler.lock())
                owner->cancel(group.timer);
        }
        for (const auto &view : views) {
            if (!view)
                continue;
            for (ViewProperty property : {ViewProperty::frame, ViewProperty::alpha,
                                          ViewProperty::backgroundColor, ViewProperty::transform})
                show(*view, property);
        }
        for (auto &stepper : steppers)
            stepper.step(1.0);
        for (auto &[id, group] : groups) {
            if (group.completion)
                group.completion(true);
        }
    }
}

bool Animator::isAnimating(const QObject *target, const QString &property) const
{
    // True while a keyed group for this target and property has neither ended nor been
    // interrupted.
    return m_keyed.count({target, property}) > 0;
}

} // namespace velmorant::platform::uik
