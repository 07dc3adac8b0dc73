#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

struct ShellHooks;

/// Set (to anything) in local runs and the launch benchmark: the consent dialog accepts by itself, as long as
/// the app talks to a Twitter server on this machine (the simulated one); otherwise it is ignored.
inline constexpr char AcceptConsentVariable[] = "VELMORANT_ACCEPT_CONSENT";

/// Whether the Twitter address the app talks to is on this machine (a loopback address or "localhost").
bool talksToTwitterOnThisMachine();

/// Registers the shell's scenes in the storyboard ("MainStoryboard" in the app): the splash screen as the
/// first scene, the tab bar, the settings, the prompts, and, for each feature tab whose screen is not
/// registered yet, a navigation controller around a placeholder screen.
void registerShellScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

/// Connects what the screen kit asks of the shell: the login pop-up, the settings button, the tab bar on
/// screen, the sign-out after a revoked login, the first scene for the restart, the user-flow milestones'
/// pop-up check, the storyboard host of the shared helpers and the catalogue's part (below). Slots another
/// part of the shell fills (the share, rating and follow prompts) are left as they are. Also gives the
/// platform the app's question for the notification permission and the app's own settings address.
void installShellHooks();

/// The sign-out after a revoked login (of Twitter alone) and the first scene the app starts again from.
/// The settings button of the pop-ups' bars.
void installSettingsBarHook(ShellHooks &hooks);
void installSignOutHooks(ShellHooks &hooks);

/// Gives the feature screens the running app's platform and the catalogue's texts (their titles).
void installCatalogueHooks(ShellHooks &hooks);

/// Connects the app-user manager, the consent step, the login pop-up and the mail to support to what the
/// launch, the tab bar and the settings ask of the app user's side.
void connectAppUser();

} // namespace velmorant
