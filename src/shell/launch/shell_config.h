#pragma once

#include "core/config/app_config.h"
#include "core/config/app_config_swift.h"
#include "core/config/remote_configuration.h"

#include <memory>

namespace velmorant {

/// The remote configuration the shell's screens and prompts read: the app's shared one unless another was
/// set (tests set one over a fake service, since the shared one is fixed for the process).
class ShellConfig
{
public:
    ShellConfig() = delete;

    static std::shared_ptr<RemoteConfiguration> configuration();
    /// None goes back to the shared configuration.
    static void setConfiguration(std::shared_ptr<RemoteConfiguration> configuration);

    /// The newer facade over it.
    static AppConfigSwift newer() { return AppConfigSwift(configuration()); }
    /// The older facade over it.
    static AppConfig older() { return AppConfig(configuration()); }
};

} // namespace velmorant
