#pragma once
// The "DNSEDS" step of a DeviceNet configuration: which data each I/O
// connection produces and consumes and which connection the EDS names as
// default. The window forwards its events here, shows the returned
// messages and copies `Controls()` into its widgets.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/SharedState.h"
#include "devicenet/ConnectionPaths.h"
#include "devicenet/UserMessage.h"

namespace fieldset {

struct ConnectionControls {
  // Every consumed list (OutPut 0..2) holds ConsumedList, every produced
  // list (InpPut 0..2) ProducedList.
  std::vector<std::string> ConsumedList;
  std::vector<std::string> ProducedList;
  std::array<bool, ConnectionKinds> ConsumedEnabled{true, true, true};
  std::array<bool, ConnectionKinds> ProducedEnabled{true, true, true};
  // Only the poll connection has a consumed list the user sees.
  std::array<bool, ConnectionKinds> ConsumedVisible{true, false, false};
  // Item shown by each list; -1 when none is.
  std::array<int, ConnectionKinds> ConsumedShown{-1, -1, -1};
  std::array<int, ConnectionKinds> ProducedShown{-1, -1, -1};
  // IO_Info option selected ("Poll ", "Strobe", "COS", "Cyclic"), or -1.
  int DefaultOption = -1;
};

// Connection paths a person chose before the window opened (a rack file
// names them): the produced list position of each kind and the consumed
// one of the poll connection.
struct ConnectionChoices {
  std::array<int, ConnectionKinds> Produced{};
  int Consumed = 0;
  // "None" everywhere: the paths the window starts from.
  bool AreDefaults() const;
};

class ConnectionSettings {
 public:
  explicit ConnectionSettings(SharedState& state);

  // Builds the lists and, when the assemblies were not changed in the
  // editor, takes back the choices the person made earlier while the state
  // holds them (SettingsHeld: a rack file, a finish), else the stored
  // choices from block 1; otherwise, or when those choices cannot be used,
  // starts from the defaults. Returns the messages to show, in order.
  //
  // `chosen` are the paths the person has already chosen and is about to
  // select: the messages that say the paths are left at their defaults
  // ("The Connection Path setting is default value!", "EEPROM ERROR,We
  // show the default value.") are then given only when the chosen paths
  // are the defaults, since otherwise they would not be true.
  std::vector<UserMessage> Open(const std::optional<ConnectionChoices>& chosen = std::nullopt);

  // OutPut j item chosen.
  void SelectConsumed(std::size_t kind, int position);
  // InpPut j item chosen. A strobe choice longer than 8 bytes is refused
  // (the list goes back to the previous choice) with the returned message.
  std::optional<UserMessage> SelectProduced(std::size_t kind, int position);
  // IO_Info option i chosen.
  void SelectDefault(int option);

  const ConnectionControls& Controls() const { return controls_; }

 private:
  bool AssembliesUnchanged() const;
  bool StoredSettingsApply() const;
  void ResetToDefaults();
  // Selects the given choices; false (nothing selected) when one lies
  // beyond its list.
  bool Restore(std::uint8_t defaultConnection, const std::array<std::uint32_t, ConnectionKinds>& produced,
               std::uint32_t consumed, std::vector<UserMessage>& messages);

  SharedState& state_;
  ConnectionControls controls_;
};

}  // namespace fieldset
