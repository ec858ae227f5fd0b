/*
 * Drives the connection-path window: it keeps the chosen list positions in the DeviceNet state and
 * mirrors them into ConnectionControls for the widgets. Open rebuilds both lists, then tries in
 * turn the choices already held in the state, the block-1 image and the defaults. Every selection
 * goes through the Select methods, which ignore positions outside the lists and may refuse
 * too-long strobe data. Before Open the lists are empty, so every selection is ignored.
 */
#include "devicenet/ConnectionSettings.h"

#include <algorithm>

#include "link/StoredImages.h"

namespace fieldset {

// Position 0 is "None" in every list.
bool ConnectionChoices::AreDefaults() const {
  return Consumed == 0 && std::all_of(Produced.begin(), Produced.end(), [](int p) { return p == 0; });
}

ConnectionSettings::ConnectionSettings(SharedState& state) : state_(state) {}

// Choices made with other assemblies would point at the wrong data, so
// they are only taken back while the editor left the assemblies alone. Its
// opening counts one mode click per side.
bool ConnectionSettings::AssembliesUnchanged() const {
  return state_.DeviceNet.AssembliesEdited != 1 && state_.DeviceNet.ModeClickCount <= 2;
}

// Block 1 is used only from a usable EEPROM image, and only under the same condition on the
// assemblies.
bool ConnectionSettings::StoredSettingsApply() const {
  return state_.Eeprom.Validity == ImageValidity::Usable && AssembliesUnchanged();
}

bool ConnectionSettings::Restore(std::uint8_t defaultConnection,
                                 const std::array<std::uint32_t, ConnectionKinds>& produced,
                                 std::uint32_t consumed, std::vector<UserMessage>& messages) {
  // Every value is checked before anything is selected, so a false return leaves both state and
  // controls as they were.
  if (defaultConnection >= DefaultConnectionCount || consumed >= controls_.ConsumedList.size()) return false;
  for (const std::uint32_t p : produced)
    if (p >= controls_.ProducedList.size()) return false;
  SelectDefault(defaultConnection);
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    // Without a mapped first input record the produced lists are disabled rather than set, even
    // when they hold application items.
    if (state_.Settings.TxPdoTable[0].MapCount == 0) {
      controls_.ProducedEnabled[j] = false;
    } else if (auto refusal = SelectProduced(j, static_cast<int>(produced[j]))) {
      messages.push_back(*refusal);
    }
  }
  // Only the poll connection's consumed choice is restored.
  if (state_.Settings.RxPdoTable[0].MapCount > 0) {
    SelectConsumed(ConnectionPoll, static_cast<int>(consumed));
  } else {
    controls_.ConsumedEnabled[ConnectionPoll] = false;
  }
  return true;
}

// Position 0 is "None", whose path is never refused, so the strobe result can be dropped.
void ConnectionSettings::ResetToDefaults() {
  SelectDefault(ConnectionPoll);
  for (std::size_t j = 0; j < ConnectionKinds; ++j) SelectProduced(j, 0);
  SelectConsumed(ConnectionPoll, 0);
}

std::vector<UserMessage> ConnectionSettings::Open(const std::optional<ConnectionChoices>& chosen) {
  std::vector<UserMessage> messages;
  // Whether the paths end up at their defaults: the window's own start, or
  // a choice that is the defaults.
  const bool pathsStayDefault = !chosen || chosen->AreDefaults();
  // Controls start over on every open, so nothing shown from an earlier open survives.
  controls_ = ConnectionControls{};
  controls_.ConsumedList = ConsumedConnectionList(state_);
  controls_.ProducedList = ProducedConnectionList(state_);

  const auto addMessage = [&](std::optional<UserMessage> message) {
    if (message) messages.push_back(*message);
  };

  // Choices already held in the state take precedence over block 1, as long as they still fit the
  // rebuilt lists.
  if (state_.Settings.SettingsHeld && AssembliesUnchanged()) {
    const std::array<std::uint32_t, ConnectionKinds> produced{
        state_.DeviceNet.ProducedChoice[0], state_.DeviceNet.ProducedChoice[1], state_.DeviceNet.ProducedChoice[2]};
    if (Restore(state_.DeviceNet.DefaultConnection, produced, state_.DeviceNet.ConsumedChoice[ConnectionPoll],
                messages))
      return messages;
  }

  if (!StoredSettingsApply()) {
    if (pathsStayDefault) messages.push_back({"The Connection Path setting is default value!", "Warning"});
    SelectDefault(ConnectionPoll);
    // Here the counts decide whether the lists are enabled, not the first record's map count as in
    // Restore.
    if (state_.Settings.RxPdoCount > 0) {
      SelectConsumed(ConnectionPoll, 0);
    } else {
      controls_.ConsumedEnabled[ConnectionPoll] = false;
    }
    for (std::size_t j = 0; j < ConnectionKinds; ++j) {
      if (state_.Settings.TxPdoCount > 0) {
        addMessage(SelectProduced(j, 0));
      } else {
        controls_.ProducedEnabled[j] = false;
      }
    }
    return messages;
  }

  const auto word = [&](std::size_t index) -> std::uint32_t {
    // A block-1 image too short for an index reads that word as 0.
    return index < state_.Eeprom.Block1Image.size() ? state_.Eeprom.Block1Image[index] : 0;
  };
  // The high half of word 0, where DeviceNetBlock1Image puts the default connection.
  const std::uint32_t storedDefault = word(0) / 65536;
  // A default connection beyond the list is a setting no configuration can
  // hold: the stored connections are not taken.
  if (storedDefault >= DefaultConnectionCount) {
    // The message has an empty title, like the EEPROM error below.
    messages.push_back({"This is a new Setting for KDN-X ", ""});
    ResetToDefaults();
    return messages;
  }
  SelectDefault(static_cast<int>(storedDefault));

  std::array<std::uint32_t, ConnectionKinds> produced{};
  bool beyondLists = false;
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    // The list position sits in bits 31..24: a word 0x02040303 gives 2.
    produced[j] = word(j + 1) / 16777216;
    // Stored positions go into the state before the range check; an out-of-range one is
    // overwritten by ResetToDefaults.
    state_.DeviceNet.ProducedChoice[j] = static_cast<std::uint8_t>(produced[j]);
    beyondLists = beyondLists || produced[j] >= controls_.ProducedList.size();
  }
  // Word 4 holds the poll connection's consumed choice.
  const std::uint32_t consumed = word(4) / 16777216;
  state_.DeviceNet.ConsumedChoice[ConnectionPoll] = static_cast<std::uint8_t>(consumed);
  beyondLists = beyondLists || consumed >= controls_.ConsumedList.size();
  if (beyondLists) {
    if (pathsStayDefault) messages.push_back({"EEPROM ERROR,We show the default value.", ""});
    ResetToDefaults();
    return messages;
  }

  // Restore checks the same values against the same lists again.
  if (!Restore(static_cast<std::uint8_t>(storedDefault), produced, consumed, messages)) ResetToDefaults();
  return messages;
}

void ConnectionSettings::SelectConsumed(std::size_t kind, int position) {
  // An out-of-range kind or position is ignored, with no message.
  if (kind >= ConnectionKinds || position < 0 || position >= static_cast<int>(controls_.ConsumedList.size()))
    return;
  state_.DeviceNet.ConsumedChoice[kind] = static_cast<std::uint8_t>(position);
  controls_.ConsumedShown[kind] = position;
}

std::optional<UserMessage> ConnectionSettings::SelectProduced(std::size_t kind, int position) {
  if (kind >= ConnectionKinds || position < 0 ||
      position >= static_cast<int>(controls_.ProducedList.size())) {
    return std::nullopt;
  }
  if (kind == ConnectionStrobe) {
    std::optional<UserMessage> refusal =
        StrobeLengthRefusal(state_, position, controls_.ProducedList[static_cast<std::size_t>(position)]);
    if (refusal) {
      // The state keeps the previous choice, and the list shows it only if it still lies within
      // the list.
      const int previous = state_.DeviceNet.ProducedChoice[kind];
      controls_.ProducedShown[kind] =
          previous < static_cast<int>(controls_.ProducedList.size()) ? previous : -1;
      return refusal;
    }
  }
  state_.DeviceNet.ProducedChoice[kind] = static_cast<std::uint8_t>(position);
  controls_.ProducedShown[kind] = position;
  return std::nullopt;
}

void ConnectionSettings::SelectDefault(int option) {
  // An option outside the four connection types is ignored.
  if (option < 0 || option >= DefaultConnectionCount) return;
  state_.DeviceNet.DefaultConnection = static_cast<std::uint8_t>(option);
  controls_.DefaultOption = option;
}

}  // namespace fieldset
