/*
 * Describes each application layer's benchmark road: the trellis-sim arguments for its rack, a
 * finish callback that fills a configuration into SharedState and runs that layer's finish, and
 * the same configuration as rack-file JSON. FillLargestAssemblies and LargestAssembliesJson build
 * one sixteen-by-eight assembly layout in two forms, so the in-process finish and the fieldset-cli
 * rack file describe the same image. Each callback returns true only when its finish reports
 * FinishResult::Done.
 */
#pragma once
// The largest configuration of each application layer, and how the
// benchmark finishes it.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canopen/CanopenFinish.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "link/Console.h"
#include "link/Operator.h"

namespace fieldset {

// One benchmark case; LinkBench uses name in its printed labels and in the names of files it
// writes under the temporary folder.
struct BenchRoad {
  const char* name;
  Application application;
  std::vector<std::string> simArgs;
  // `reads`: what the same operation read before (a Connect), or null.
  std::function<bool(SharedState&, Console&, Operator&, const std::filesystem::path&, ControllerReads*)> finish;
  // The same configuration as fieldset-cli's rack file.
  std::string rackFile;
};

// Passed as request.Now by every finish, so each run stamps the same time.
inline const LocalDateTime kBenchTime{2026, 12, 12, 10, 0, 0};

// Sixteen full output and sixteen full input assemblies: the longest block-2
// image (327 words, blocks 2 to 7).
inline void FillLargestAssemblies(SharedState& state) {
  for (std::size_t k = 0; k < PdoTableSize; ++k) {
    for (PdoTable* table : {&state.Settings.RxPdoTable, &state.Settings.TxPdoTable}) {
      PdoRecord& record = (*table)[k];
      // The receive table holds outputs (DoByte) and the transmit table inputs (DiByte), so both
      // tables get the same layout in opposite directions.
      const bool output = table == &state.Settings.RxPdoTable;
      // COB-IDs 1 to 16, one distinct value per table entry.
      record.CobId = static_cast<std::uint32_t>(k + 1);
      record.MapCount = 8;
      for (std::size_t p = 0; p < PdoPositions; ++p) {
        // Units alternate by position: p = 0 gives unit 0 with channels "00~07", p = 1 gives unit
        // 1 with "08~15", and so on.
        record.Mapping[p] = MappingEntry(output ? DoByte : DiByte, 0, static_cast<int>(p % 2));
        record.MapSlot[p] = " 0";
        record.MapChannel[p] = p % 2 ? "08~15" : "00~07";
      }
    }
  }
  state.Settings.RxPdoCount = 16;
  state.Settings.TxPdoCount = 16;
  state.DeviceNet.NextUserDefinedFlags = 3;
}

// Sixteen output and sixteen input assemblies of eight units each, as
// FillLargestAssemblies makes them.
inline std::string LargestAssembliesJson() {
  std::string assemblies;
  for (int k = 0; k < 16; ++k) {
    // The first array opens with "[" and each later one with ", [", so the result is a comma list
    // that the caller wraps in its own brackets.
    assemblies += k ? ", [" : "[";
    // The unit p % 2 matches the third MappingEntry argument in FillLargestAssemblies.
    for (int p = 0; p < 8; ++p)
      assemblies += std::string(p ? ", " : "") + "{\"slot\": 0, \"unit\": " + std::to_string(p % 2) + "}";
    assemblies += "]";
  }
  return assemblies;
}

inline std::vector<BenchRoad> BenchRoads() {
  return {
      {"DeviceNet",
       Application::DeviceNet,
       {"--app", "devicenet", "--node", "12", "--slots", "8", "--rack", "PX05,SX105,PX02,SX113,PX23,SX132,PX03,PX04"},
       [](SharedState& state, Console& console, Operator& op, const std::filesystem::path& folder,
          ControllerReads* reads) {
         FillLargestAssemblies(state);
         state.Eeprom.StoredApplication = 1;
         FinishRequest request;
         request.Online = true;
         request.PortNumber = 1;
         request.EdsFolder = folder;
         request.Now = kBenchTime;
         // May be null; otherwise the finish reuses what Connect already read.
         request.Reads = reads;
         return FinishDeviceNet(state, console, op, request) == FinishResult::Done;
       },
       R"({"application": "DeviceNet", "slotCount": 8, "nodeId": 12, "baudCode": 0,
           "slots": ["PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "PX04"],
           "devicenet": {"produced": [1, 0, 0], "consumed": 1, "defaultConnection": 0, "outputs": [)" +
           LargestAssembliesJson() + R"(], "inputs": [)" + LargestAssembliesJson() + "]}}"},
      {"CANopen",
       Application::CANopen,
       {"--app", "canopen", "--node", "5", "--slots", "8", "--rack", "PX02,PX04,SX113,PX04,PX02,PX04,SX109,PX05"},
       [](SharedState& state, Console& console, Operator& op, const std::filesystem::path& folder,
          ControllerReads* reads) {
         state.Eeprom.StoredApplication = 0;
         // Builds the CANopen image from default PDOs in both directions instead of the filled
         // assemblies.
         GenerateDefaultPdos(state, Direction::Receive);
         GenerateDefaultPdos(state, Direction::Transmit);
         PrepareErrorSettings(state);
         FinishRequest request;
         request.Online = true;
         request.PortNumber = 1;
         request.EdsFolder = folder;
         request.Now = kBenchTime;
         request.Reads = reads;
         // Any FinishResult other than Done counts as failure.
         return FinishPDO(state, console, op, request) == FinishResult::Done;
       },
       R"({"application": "CANopen", "slotCount": 8, "nodeId": 5, "baudCode": 3,
           "slots": ["PX02", "PX04", "SX113", "PX04", "PX02", "PX04", "SX109", "PX05"],
           "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})"},
  };
}

}  // namespace fieldset
