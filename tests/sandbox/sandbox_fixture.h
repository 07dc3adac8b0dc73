#pragma once

#include "sandbox_client.h"
#include "support/virtual_scheduler.h"

#include <gtest/gtest.h>
#include <memory>

namespace velmorant::sandbox::test {

/// A running sandbox on a virtual clock, with a client signed in as the demo account.
class SandboxTest : public ::testing::Test
{
protected:
    void SetUp() override { restart({}); }

    /// Replaces the sandbox with one made from these options.
    void restart(SandboxOptions options)
    {
        client.reset();
        sandbox.reset();
        sandbox = std::make_unique<TwitterSandbox>(std::move(options));
        ASSERT_TRUE(sandbox->start());
        client = std::make_unique<SandboxClient>(*sandbox);
        client->signInAs(sandbox->demoUserId());
    }

    qint64 demo() const { return sandbox->demoUserId(); }

    velmorant::test::ScopedVirtualClock clock;
    std::unique_ptr<TwitterSandbox> sandbox;
    std::unique_ptr<SandboxClient> client;
};

} // namespace velmorant::sandbox::test
