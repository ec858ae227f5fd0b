/*
 * Checks a rack file's JSON against a fixed layout and fills a RackFile. The first problem is
 * reported as "path: what", with the path starting at "$" and growing like "$.slots[2]".
 * ReadRackFile screens the raw text with FindJsonTextFault and parses it with QJsonDocument, then
 * Read walks the root. Every reader throws Bad at its first problem, and ReadRackFile catches it.
 * Members tracks which keys a reader asked for, so each reader must request every key it accepts
 * before calling CheckNoOthers.
 */
#include "cli/RackFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

#include "base/EchoText.h"
#include "cli/JsonTextCheck.h"
#include "modules/OfflineSetting.h"

namespace fieldset {

namespace {

// Thrown by every reader here and caught only in ReadRackFile. path names the offending member,
// and what is the message shown after it.
struct Bad {
  std::string path;
  std::string what;
};

// Reads one object's members; every member must be known.
class Members {
 public:
  // toObject yields an empty object for a non-object, and the check then throws before any member
  // is read.
  Members(const QJsonValue& value, std::string path) : object_(value.toObject()), path_(std::move(path)) {
    if (!value.isObject()) throw Bad{path_, "must be an object"};
  }
  // Records the key as known even when it is absent, so CheckNoOthers accepts it.
  std::optional<QJsonValue> Optional(std::string_view key) {
    known_.emplace_back(key);
    const auto found = object_.constFind(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    if (found == object_.constEnd()) return std::nullopt;
    return *found;
  }
  QJsonValue Required(std::string_view key) {
    const auto v = Optional(key);
    if (!v) throw Bad{path_, "needs \"" + std::string(key) + "\""};
    return *v;
  }
  std::string PathOf(std::string_view key) const { return path_ + "." + EchoText(key); }
  // Any key not requested through Optional or Required is reported under its own path, such as
  // "$.canopen.extra: unknown member".
  void CheckNoOthers() const {
    for (const QString& key : object_.keys()) {
      const std::string name = key.toStdString();
      if (std::find(known_.begin(), known_.end(), name) == known_.end())
        throw Bad{PathOf(name), "unknown member"};
    }
  }

 private:
  QJsonObject object_;
  std::string path_;
  std::vector<std::string> known_;
};

// Requires a JSON number with no fraction, within [low, high]. For example, 3.5 fails as not
// whole, and 9 fails against a high of 8. The range is checked on the double before the cast.
long long Integer(const QJsonValue& v, const std::string& path, long long low, long long high) {
  const double n = v.toDouble();
  if (!v.isDouble() || std::floor(n) != n) throw Bad{path, "must be a whole number"};
  if (n < static_cast<double>(low) || n > static_cast<double>(high))
    throw Bad{path, "must be from " + std::to_string(low) + " to " + std::to_string(high)};
  return static_cast<long long>(n);
}

double Number(const QJsonValue& v, const std::string& path) {
  if (!v.isDouble()) throw Bad{path, "must be a number"};
  return v.toDouble();
}

std::string Text(const QJsonValue& v, const std::string& path) {
  if (!v.isString()) throw Bad{path, "must be a string"};
  return v.toString().toStdString();
}

// A text that goes into an EDS line.
std::string EdsText(const QJsonValue& v, const std::string& path) {
  std::string text = Text(v, path);
  // Counts Unicode code points through toUcs4 rather than UTF-8 bytes, and compares that count
  // with MaxEdsTextLength.
  if (v.toString().toUcs4().size() > static_cast<qsizetype>(MaxEdsTextLength))
    throw Bad{path, "holds " + std::to_string(v.toString().toUcs4().size()) + " characters, at most " +
                        std::to_string(MaxEdsTextLength) + " fit an EDS line"};
  return text;
}

bool Boolean(const QJsonValue& v, const std::string& path) {
  if (!v.isBool()) throw Bad{path, "must be true or false"};
  return v.toBool();
}

QJsonArray Array(const QJsonValue& v, const std::string& path) {
  if (!v.isArray()) throw Bad{path, "must be a list"};
  return v.toArray();
}

std::string Item(const std::string& path, qsizetype i) {
  return path + "[" + std::to_string(i) + "]";
}

// Only members that are present change c; absent ones leave c's current values alone. errorControl
// "heartbeat" sets heartbeat to true and "guarding" sets it to false.
void ReadCanopen(const QJsonValue& v, const std::string& path, RackFile::Canopen& c) {
  Members m(v, path);
  if (auto e = m.Optional("errorControl")) {
    const std::string kind = Text(*e, m.PathOf("errorControl"));
    if (kind != "guarding" && kind != "heartbeat")
      throw Bad{m.PathOf("errorControl"), "must be \"guarding\" or \"heartbeat\""};
    c.heartbeat = kind == "heartbeat";
  }
  if (auto x = m.Optional("heartbeatTime")) c.heartbeatTime = Number(*x, m.PathOf("heartbeatTime"));
  if (auto x = m.Optional("guardTime")) c.guardTime = Number(*x, m.PathOf("guardTime"));
  if (auto x = m.Optional("lifeTimeFactor")) c.lifeTimeFactor = Number(*x, m.PathOf("lifeTimeFactor"));
  if (auto x = m.Optional("syncWindowLength")) c.syncWindowLength = Number(*x, m.PathOf("syncWindowLength"));
  if (auto x = m.Optional("timeStamp")) c.timeStamp = Boolean(*x, m.PathOf("timeStamp"));
  if (auto x = m.Optional("description")) c.description = EdsText(*x, m.PathOf("description"));
  if (auto x = m.Optional("createdBy")) c.createdBy = EdsText(*x, m.PathOf("createdBy"));
  m.CheckNoOthers();
}

// Accepts up to 16 assemblies of 1 to 8 units each. A unit's slot must be below slotCount, so with
// 4 slots a slot of 4 fails at a path such as "$.devicenet.outputs[0][1].slot".
std::vector<std::vector<RackUnit>> ReadAssemblies(const QJsonValue& v, const std::string& path,
                                                  int slotCount) {
  const QJsonArray list = Array(v, path);
  if (list.size() > 16) throw Bad{path, "holds at most 16 assemblies"};
  std::vector<std::vector<RackUnit>> assemblies;
  for (qsizetype a = 0; a < list.size(); ++a) {
    const std::string ap = Item(path, a);
    const QJsonArray units = Array(list[a], ap);
    if (units.empty() || units.size() > 8) throw Bad{ap, "holds 1 to 8 units"};
    std::vector<RackUnit> assembly;
    for (qsizetype u = 0; u < units.size(); ++u) {
      Members m(units[u], Item(ap, u));
      RackUnit unit;
      unit.slot = static_cast<int>(Integer(m.Required("slot"), m.PathOf("slot"), 0, slotCount - 1));
      unit.unit = static_cast<int>(Integer(m.Required("unit"), m.PathOf("unit"), 0, 255));
      m.CheckNoOthers();
      assembly.push_back(unit);
    }
    assemblies.push_back(std::move(assembly));
  }
  return assemblies;
}

void ReadDeviceNet(const QJsonValue& v, const std::string& path, int slotCount, RackFile::DeviceNet& d) {
  Members m(v, path);
  if (auto p = m.Optional("produced")) {
    const QJsonArray list = Array(*p, m.PathOf("produced"));
    // produced must hold exactly three numbers, each from 0 to 255, in the order the message
    // names.
    if (list.size() != 3) throw Bad{m.PathOf("produced"), "must list 3 positions (Poll, Strobe, COS/Cyclic)"};
    for (qsizetype j = 0; j < 3; ++j)
      d.produced[static_cast<std::size_t>(j)] =
          static_cast<int>(Integer(list[j], Item(m.PathOf("produced"), j), 0, 255));
  }
  if (auto x = m.Optional("consumed"))
    d.consumed = static_cast<int>(Integer(*x, m.PathOf("consumed"), 0, 255));
  if (auto x = m.Optional("defaultConnection"))
    d.defaultConnection = static_cast<int>(Integer(*x, m.PathOf("defaultConnection"), 0, 3));
  if (auto x = m.Optional("description")) d.description = EdsText(*x, m.PathOf("description"));
  if (auto x = m.Optional("createdBy")) d.createdBy = EdsText(*x, m.PathOf("createdBy"));
  if (auto x = m.Optional("outputs")) d.outputs = ReadAssemblies(*x, m.PathOf("outputs"), slotCount);
  if (auto x = m.Optional("inputs")) d.inputs = ReadAssemblies(*x, m.PathOf("inputs"), slotCount);
  m.CheckNoOthers();
}

// "line L, column C" of a byte offset into the text.
std::string PlaceOf(std::string_view text, qsizetype offset) {
  const auto end =
      static_cast<std::size_t>(std::clamp<qsizetype>(offset, 0, static_cast<qsizetype>(text.size())));
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') ++line, lineStart = i + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// The order of the reads matters. application sets the nodeId and baudCode limits, and slotCount
// must be known before slots, ranges and the DeviceNet assemblies are checked.
RackFile Read(const QJsonValue& root) {
  RackFile rack;
  Members m(root, "$");
  const std::string app = Text(m.Required("application"), m.PathOf("application"));
  if (app != "CANopen" && app != "DeviceNet")
    throw Bad{m.PathOf("application"), "must be \"CANopen\" or \"DeviceNet\""};
  rack.application = app == "CANopen" ? Application::CANopen : Application::DeviceNet;
  // First limited to 1..8, then to the four listed counts, so 3 passes the first check and fails
  // the second.
  rack.slotCount = static_cast<int>(Integer(m.Required("slotCount"), m.PathOf("slotCount"), 1, 8));
  if (rack.slotCount != 1 && rack.slotCount != 2 && rack.slotCount != 4 && rack.slotCount != 8)
    throw Bad{m.PathOf("slotCount"), "must be 8, 4, 2 or 1"};
  const bool canopen = rack.application == Application::CANopen;
  // Read as 0..255 for both applications, then narrowed to 127 for CANopen or 63 for DeviceNet.
  rack.nodeId = Integer(m.Required("nodeId"), m.PathOf("nodeId"), 0, 255);
  if (canopen && rack.nodeId > 127) throw Bad{m.PathOf("nodeId"), "CANopen Node ID can't more then 127 !"};
  if (!canopen && rack.nodeId > 63) throw Bad{m.PathOf("nodeId"), "DeviceNet Node ID can't more then 63 !"};
  // baudCode may be 0..7 for CANopen and 0..2 for DeviceNet.
  rack.baudCode = static_cast<int>(Integer(m.Required("baudCode"), m.PathOf("baudCode"), 0, canopen ? 7 : 2));

  const std::string slotsPath = m.PathOf("slots");
  const QJsonArray slots = Array(m.Required("slots"), slotsPath);
  if (static_cast<int>(slots.size()) != rack.slotCount)
    throw Bad{slotsPath, "must name exactly " + std::to_string(rack.slotCount) + " modules"};
  // Each slot must name a module from OfflineModuleList exactly.
  const auto known = OfflineModuleList();
  for (qsizetype i = 0; i < slots.size(); ++i) {
    std::string name = Text(slots[i], Item(slotsPath, i));
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw Bad{Item(slotsPath, i), "\"" + EchoText(name) + "\" is not in the module list"};
    rack.slots.push_back(std::move(name));
  }

  if (const auto ranges = m.Optional("ranges")) {
    // Constructing r throws when ranges is not an object.
    Members r(*ranges, m.PathOf("ranges"));
    const QJsonObject bySlot = ranges->toObject();
    for (auto member = bySlot.constBegin(); member != bySlot.constEnd(); ++member) {
      const std::string key = member.key().toStdString();
      const QJsonValue list = member.value();
      const std::string path = r.PathOf(key);
      // A key must be a single digit below slotCount: with 4 slots "3" passes, while "4", "10" and
      // "a" fail.
      if (key.size() != 1 || key[0] < '0' || key[0] - '0' >= rack.slotCount)
        throw Bad{path, "must name a slot from 0 to " + std::to_string(rack.slotCount - 1)};
      std::vector<int> positions;
      const QJsonArray items = Array(list, path);
      if (items.size() > 17) throw Bad{path, "holds at most 17 channels"};
      for (qsizetype ch = 0; ch < items.size(); ++ch)
        positions.push_back(static_cast<int>(Integer(items[ch], Item(path, ch), 0, 255)));
      // Stored under the slot number as up to 17 channel positions, each from 0 to 255.
      rack.ranges[key[0] - '0'] = std::move(positions);
      r.Optional(key);
    }
  }
  if (const auto c = m.Optional("canopen")) ReadCanopen(*c, m.PathOf("canopen"), rack.canopen);
  if (const auto d = m.Optional("devicenet"))
    ReadDeviceNet(*d, m.PathOf("devicenet"), rack.slotCount, rack.devicenet);
  // Called last, so every member read above, including the optional sections, counts as known.
  m.CheckNoOthers();
  return rack;
}

}  // namespace

RackFileResult ReadRackFile(std::string_view text) {
  RackFileResult result;
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), &parseError);
  // Qt keeps one of two equal members and turns a lone surrogate into "?"
  // without a word, and names no field for a text that is not UTF-8.
  if (parseError.error == QJsonParseError::NoError || parseError.error == QJsonParseError::IllegalUTF8String)
    if (const auto fault = FindJsonTextFault(text)) {
      // A fault found by FindJsonTextFault replaces Qt's result, even when Qt had rejected the
      // text as illegal UTF-8.
      result.error = fault->path + ": " + fault->what;
      return result;
    }
  if (parseError.error != QJsonParseError::NoError) {
    // Any other parse error keeps Qt's message, with the line and column of its offset, under the
    // root path.
    result.error = "$: not a JSON document (" + PlaceOf(text, parseError.offset) + ": " +
                   parseError.errorString().toStdString() + ")";
    return result;
  }
  try {
    // An array root is passed on as well, so Members reports "$: must be an object" for it.
    result.rack = Read(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
  } catch (const Bad& bad) {
    result.error = bad.path + ": " + bad.what;
  }
  return result;
}

}  // namespace fieldset
