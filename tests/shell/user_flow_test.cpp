/*
 * Tests the shared flow manager: milestone nodes reach an injected promotion hook only while no
 * popup is on display, and nodes are built only from their exact raw texts. The fixture installs
 * two dependencies on the singleton, a popup check that reads popupShown and a hook that records
 * each promoted node's raw text, and clears them on teardown.
 */
#include "shell/flow/user_flow_manager.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace velmorant;
using Node = UserFlowManager::Node;

namespace {

class UserFlow : public ::testing::Test
{
protected:
    UserFlow()
    {
        UserFlowManager::shared().setDependencies({[this] { return popupShown; },
                                                   [this](const Node &n) {
                                                       promoted << n.rawValue();
                                                   }});
    }
    // The installed lambdas capture this, so they are replaced with empty dependencies before the
    // fixture goes away.
    ~UserFlow() override { UserFlowManager::shared().setDependencies({}); }
    bool popupShown = false;
    QStringList promoted;
};

TEST_F(UserFlow, MilestonesPromoteUnlessAPopupIsOnDisplay)
{
    UserFlowManager::shared().appendUserFlowNode(Node::startupEnd);
    popupShown = true;
    // This one is appended while a popup is up, so promoted holds startupEnd only once.
    UserFlowManager::shared().appendUserFlowNode(Node::startupEnd);
    popupShown = false;
    // Index 2 promotes firstFeatureEnd, as the expected list shows; the next two indices must be
    // ignored.
    UserFlowManagerObjC::setNdde(2);
    UserFlowManagerObjC::setNdde(3); // no node, no effect, no abort
    UserFlowManagerObjC::setNdde(-1);
    EXPECT_EQ(promoted, QStringList({"startupEnd", "firstFeatureEnd"}));
}

TEST_F(UserFlow, NodesComeFromTheirExactRawTexts)
{
    EXPECT_EQ(Node::fromRawValue("startupEnd"), Node(Node::startupEnd));
    EXPECT_EQ(Node::fromRawValue("appLaunch"), Node(Node::appLaunch));
    // Matching is case-sensitive.
    EXPECT_FALSE(Node::fromRawValue("StartupEnd"));
    EXPECT_FALSE(Node::fromRawValue(""));
    EXPECT_EQ(UserFlowManagerObjC::node(0), Node(Node::appLaunch));
    EXPECT_FALSE(UserFlowManagerObjC::node(3));
}

} // namespace
