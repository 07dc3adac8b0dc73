/*
 * Keeps one storyboard per name for the whole process; each maps scene identifiers to factories
 * that build controllers, and "source class plus segue identifier" keys to a destination scene and
 * kind. named creates a storyboard the first time it is asked for. instantiate runs a factory and
 * links the new controller back to its storyboard and identifier. performSegue finds a segue, asks
 * the source whether to go ahead, builds the destination, lets the source prepare it, and then
 * pushes, presents or embeds it.
 */
#include "ui_storyboard.h"

#include "trace.h"
#include "ui_navigation_controller.h"

#include <QHash>

namespace velmorant::platform::uik {

namespace {
// Function-local static, built on first call. After resetAll, named hands out new empty
// storyboards, while callers still holding old shared_ptrs keep those alive.
QHash<QString, std::shared_ptr<UIStoryboard>> &boards()
{
    static QHash<QString, std::shared_ptr<UIStoryboard>> all;
    return all;
}
} // namespace

std::shared_ptr<UIStoryboard> UIStoryboard::named(const QString &name)
{
    auto &all = boards();
    auto it = all.find(name);
    if (it == all.end())
        it = all.insert(name, std::make_shared<UIStoryboard>(name));
    return *it;
}

void UIStoryboard::resetAll()
{
    boards().clear();
}

UIStoryboard::UIStoryboard(QString name)
    : m_name(std::move(name))
{
}

void UIStoryboard::registerScene(const QString &identifier, Factory factory)
{
    m_scenes.insert(identifier, std::move(factory));
}

std::shared_ptr<UIViewController> UIStoryboard::instantiate(const QString &identifier)
{
    auto it = m_scenes.constFind(identifier);
    // A registered but empty factory is treated like an unknown identifier: it is traced and null
    // is returned.
    if (it == m_scenes.constEnd() || !*it) {
        trace(QStringLiteral("storyboard"), QStringLiteral("no scene ") + identifier);
        return nullptr;
    }
    auto controller = (*it)();
    // Only a non-null controller gets the back-link. shared_from_this needs this storyboard to be
    // owned by a shared_ptr, as named provides.
    if (controller)
        controller->setStoryboard(shared_from_this(), identifier);
    return controller;
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitial()
{
    return m_initial.isEmpty() ? nullptr : instantiate(m_initial);
}

void UIStoryboard::registerSegue(const QString &sourceClass, const QString &identifier,
                                 const QString &sceneIdentifier, SegueKind kind)
{
    // Keys join the class and identifier with a newline, so class "A" with segue "b" is stored
    // under "A\nb".
    m_segues.insert(sourceClass + QLatin1Char('\n') + identifier, {sceneIdentifier, kind});
}

bool UIStoryboard::performSegue(const std::shared_ptr<UIViewController> &source, const QString &identifier,
                                const std::shared_ptr<void> &sender)
{
    if (!source)
        return false;
    auto it = m_segues.constFind(source->className() + QLatin1Char('\n') + identifier);
    if (it == m_segues.constEnd())
        it = m_segues.constFind(AnySource + QLatin1Char('\n') + identifier);
    if (it == m_segues.constEnd())
        return false;
    // The veto is asked before instantiation, so a refused segue builds no controller.
    if (!source->shouldPerformSegue(identifier, sender))
        return false;
    auto destination = instantiate(it->scene);
    if (!destination)
        return false;
    UIStoryboardSegue segue(identifier, source, destination);
    source->prepareForSegue(segue, sender);
    trace(QStringLiteral("segue"),
          QStringLiteral("%1 %2 -> %3").arg(source->className(), identifier, destination->className()));
    switch (it->kind) {
    case SegueKind::push:
        // Without a navigation controller, a push segue falls back to a modal presentation.
        if (auto nav = source->navigationController()) {
            nav->pushViewController(destination, true);
            return true;
        }
        return source->present(destination, true);
    case SegueKind::present:
        return source->present(destination, true);
    case SegueKind::embed: {
        source->addChild(destination);
        UIView *v = destination->view();
        source->view()->addSubview(v);
        v->setFrame(source->view()->bounds());
        // Appearance calls are sent only when the source is on screen;
        // didMoveToParentViewController is always sent last.
        if (source->isVisible()) {
            destination->beginAppearanceTransition(true, false);
            destination->endAppearanceTransition();
        }
        destination->didMoveToParentViewController(source.get());
        return true;
    }
    }
    return false;
}

} // namespace velmorant::platform::uik
