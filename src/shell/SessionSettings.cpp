/*
 * Writes the session's offline choice and the console time-out into the shared state;
 * KeepLinkSettings copies the whole Link part of one state into another.
 */
#include "shell/SessionSettings.h"

namespace fieldset {

void ChooseOffline(SharedState& state, bool offline) { state.Session.OfflineMode = offline; }

void SetConsoleTimeout(SharedState& state, std::uint32_t ms) { state.Link.ConsoleTimeoutMs = ms; }

void KeepLinkSettings(SharedState& fresh, const SharedState& from) { fresh.Link = from.Link; }

}  // namespace fieldset
