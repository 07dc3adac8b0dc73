#pragma once

#include "shell/flow/user_flow_manager.h"

#include <functional>

namespace velmorant::test {

/// Runs the user flow for a test that brings up no pop-up of its own: none is ever on display, and each
/// promoted app goes to `promoted` (by default nowhere) in place of its pop-up.
inline void quietUserFlow(std::function<void(const UserFlowManager::Node &)> promoted = {})
{
    UserFlowManager::Dependencies flow;
    flow.isPopupOnDisplay = [] {
        return false;
    };
    flow.showPromotedApp = promoted ? std::move(promoted) : [](const UserFlowManager::Node &) {
    };
    UserFlowManager::shared().setDependencies(flow);
}

} // namespace velmorant::test
