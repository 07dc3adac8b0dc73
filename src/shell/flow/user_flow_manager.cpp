/*
 * Turns raw texts and numbers into the three flow nodes, and passes a reached node to the
 * installed promoted-app step unless the pop-up check reports one on display. Either dependency
 * may be missing: a missing check counts as no pop-up, and a missing step drops the node.
 */
#include "user_flow_manager.h"

namespace velmorant {

std::optional<UserFlowManager::Node> UserFlowManager::Node::fromRawValue(const QString &rawValue)
{
    for (Case c : {appLaunch, startupEnd, firstFeatureEnd}) {
        if (Node(c).rawValue() == rawValue)
            return Node(c);
    }
    return std::nullopt;
}

QString UserFlowManager::Node::rawValue() const
{
    switch (m_case) {
    case appLaunch:
        return QStringLiteral("appLaunch");
    case startupEnd:
        return QStringLiteral("startupEnd");
    case firstFeatureEnd:
        return QStringLiteral("firstFeatureEnd");
    }
    return {};
}

UserFlowManager &UserFlowManager::shared()
{
    static UserFlowManager manager;
    return manager;
}

void UserFlowManager::appendUserFlowNode(const Node &node)
{
    if (m_dependencies.isPopupOnDisplay && m_dependencies.isPopupOnDisplay())
        return;
    if (m_dependencies.showPromotedApp)
        m_dependencies.showPromotedApp(node);
}

std::optional<UserFlowManager::Node> UserFlowManagerObjC::node(qint64 number)
{
    // Numbers follow the enum order, 0 appLaunch, 1 startupEnd, 2 firstFeatureEnd; the range check
    // keeps the cast to a valid case.
    if (number < 0 || number > 2)
        return std::nullopt;
    return UserFlowManager::Node(static_cast<UserFlowManager::Node::Case>(number));
}

void UserFlowManagerObjC::setNdde(qint64 number)
{
    if (auto n = node(number))
        UserFlowManager::shared().appendUserFlowNode(*n);
}

} // namespace velmorant
