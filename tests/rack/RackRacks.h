#pragma once
// Rack files whose every setting differs from its default, for the round
// trips through the shared state, the EDS files, the JSON and a controller.

#include "rack/RackFile.h"

namespace fieldset::testing {

// Eight slots of every output kind: PX02 and SX113 (15-bit analog outputs),
// SX112 (12-bit analog outputs), PX04 (32 DO), PX05 (16 DO, 16 DI), SX101
// (RTD), PX23 (counters), SX132 (counters with 2 DO). Heartbeat or node
// guarding, the SYNC window, time stamp and both texts.
inline RackFile CanopenRack(bool heartbeat) {
  RackFile rack;
  rack.application = Application::CANopen;
  rack.slotCount = 8;
  rack.nodeId = 9;
  rack.baudCode = 6;
  rack.slots = {"PX02", "SX112", "PX04", "PX05", "SX101", "PX23", "SX113", "SX132"};
  rack.ranges = {
      {0, {0, 1, 1, 0}},              // -10..10 V, 0..20 mA
      {1, {1, 2}},                    // 4..20 mA, 0..10 V
      {4, {3, 1, 2, 5}},              // Pt100 ranges
      {5, {3, 1, 2, 0, 3, 1, 2, 0}},  // counting modes
      {6, {3, 5, 1, 0}},              // -10..10 V, -5..5 V, 4..20 mA, 0..20 mA
      {7, {1, 0}},                    // frequency, counter
  };
  auto& c = rack.canopen;
  c.heartbeat = heartbeat;
  c.heartbeatTime = heartbeat ? 1500 : 0;
  c.guardTime = heartbeat ? 0 : 250;
  c.lifeTimeFactor = heartbeat ? 0 : 3;
  c.syncWindowLength = 5000;
  c.timeStamp = true;
  c.description = "F\xC3\xB6rderband Linie 4";
  c.createdBy = "Inbetriebnahme";
  c.outputErrors = {
      {0, {{0, -7.5}, {1, 12.5}, {1, 20}, {0, 3.25}}},  {1, {{1, 4}, {0, 7.5}}},
      {2, {{15, 165}, {0, 0}, {255, 255}, {128, 1}}},   {3, {{240, 60}, {1, 2}}},
      {6, {{1, -10}, {0, 4.999}, {1, 4}, {1, 19.999}}}, {7, {{3, 2}}},
  };
  return rack;
}

// The emulator's default rack: PX05, SX105, PX02, SX113, PX23, SX132, PX03,
// empty; user-defined assemblies both ways, every connection chosen.
inline RackFile DeviceNetRack() {
  RackFile rack;
  rack.application = Application::DeviceNet;
  rack.slotCount = 8;
  rack.nodeId = 12;
  rack.baudCode = 2;
  rack.slots = {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "None"};
  rack.ranges = {
      {1, {2, 2, 2, 2, 2, 2, 2, 2}}, {2, {1, 0, 1, 0}}, {3, {1, 2, 3, 4}},
      {4, {1, 1, 2, 2, 3, 3, 0, 0}}, {5, {1, 1}},
  };
  auto& d = rack.devicenet;
  d.outputs = std::vector<std::vector<RackUnit>>{
      {{0, 1}, {0, 0}, {2, 3}},
      {{3, 2}, {2, 0}},
  };
  d.inputs = std::vector<std::vector<RackUnit>>{
      {{1, 7}, {0, 1}, {6, 3}},
      {{4, 2}},
      {{6, 0}, {6, 1}, {5, 1}},
  };
  d.produced = {2, 3, 1};
  d.consumed = 2;
  d.defaultConnection = 3;
  d.description = "Abf\xC3\xBCllung";
  d.createdBy = "Inbetriebnahme";
  return rack;
}

}  // namespace fieldset::testing
