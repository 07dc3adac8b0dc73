#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace velmorant {

/// The moments of a run at which the app may promote another of its maker's apps. Reaching one hands it to
/// the promoted-app step, unless a pop-up is on display. Keeps no state of its own. Main thread only.
class UserFlowManager
{
public:
    class Node
    {
    public:
        enum Case { appLaunch, startupEnd, firstFeatureEnd };
        Node(Case c) // implicit: appendUserFlowNode(Node::startupEnd)
            : m_case(c)
        {
        }
        /// The node of a raw text (exact match), none for any other text.
        static std::optional<Node> fromRawValue(const QString &rawValue);
        Case value() const { return m_case; }
        QString rawValue() const;
        friend bool operator==(const Node &, const Node &) = default;

    private:
        Case m_case;
    };

    /// What a milestone needs of the layers around it: whether the pop-up presenter shows an entry, and
    /// the promoted-app step. The shell installs both; until then nothing is shown.
    struct Dependencies
    {
        std::function<bool()> isPopupOnDisplay;
        std::function<void(const Node &)> showPromotedApp;
    };

    static UserFlowManager &shared();
    void setDependencies(Dependencies dependencies) { m_dependencies = std::move(dependencies); }
    const Dependencies &dependencies() const { return m_dependencies; }

    void appendUserFlowNode(const Node &node);

private:
    Dependencies m_dependencies;
};

/// The same milestones for the older classes, by number (0 to 2).
class UserFlowManagerObjC
{
public:
    /// The node of the number; none above 2 (or below 0).
    static std::optional<UserFlowManager::Node> node(qint64 number);
    /// The milestone of the number; any other number does nothing.
    static void setNdde(qint64 number);
};

} // namespace velmorant
