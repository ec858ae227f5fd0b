/*
 * Turns rack file text into a RackFile and back. Reading parses with QJsonDocument, runs
 * FindJsonTextFault for what Qt passes silently or reports without a path, then walks the tree
 * through Members, which notes every key the readers ask for so that CheckNoOthers can refuse the
 * rest. Each reader helper throws Bad with a JSON path and a message; ReadRackFile catches it and
 * turns it into "path: what". Writing builds the same shape with "format" and "version", the
 * active application's settings only, and "controller" when present. LoadRackFile and SaveRackFile
 * wrap these two directions with the file input and output helpers.
 */
#include "files/RackFileJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/EchoText.h"
#include "base/SettingRanges.h"
#include "files/InputFile.h"
#include "files/JsonTextCheck.h"
#include "modules/Catalogue.h"
#include "modules/ChannelRanges.h"
#include "modules/OfflineSetting.h"

namespace fieldset {

namespace {

// The reader's only failure channel: thrown from any depth of Read and caught only in
// ReadRackFile, so the first fault found ends the whole read.
struct Bad {
  std::string path;
  std::string what;
};

// Reads one object's members; every member must be known.
class Members {
 public:
  // object_ is taken before the check, but a non-object still throws at once, so the empty object
  // that toObject returns is never read.
  Members(const QJsonValue& value, std::string path) : object_(value.toObject()), path_(std::move(path)) {
    if (!value.isObject()) throw Bad{path_, "must be an object"};
  }
  // The key is recorded as known even when it is absent, so an optional member never trips
  // CheckNoOthers. Asking twice only adds a duplicate entry to known_, which is harmless.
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
  // A member the reader passes over whatever it holds.
  void Ignore(std::string_view key) { known_.emplace_back(key); }
  // The member name goes through EchoText, so a key of any content can appear in an error message.
  std::string PathOf(std::string_view key) const { return path_ + "." + EchoText(key); }
  // Must run after every Optional, Required and Ignore call on this object, or a member not yet
  // asked for is called unknown. Only the first unknown key is reported.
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

// isDouble is checked before the fraction test, so a string or bool is refused rather than read as
// 0. The range test runs on the double, before the cast, so the cast cannot overflow. Example with
// low 0 and high 255: 3 gives 3, 3.5 fails "whole number", 300 fails "must be from 0 to 255".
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

// A setting within its range, whichever protocol or mode uses it: a value
// the windows would refuse is refused here too, with the windows' own words.
double Number(const QJsonValue& v, const std::string& path, const SettingRange& range) {
  // When range.Overflow is non-empty it leads the message, with range.Text() in brackets after it;
  // otherwise the message is just "must be" plus range.Text().
  const double n = Number(v, path);
  if (!range.Holds(n))
    throw Bad{path, range.Overflow.empty() ? "must be " + range.Text()
                                           : std::string(range.Overflow) + " (must be " + range.Text() + ")"};
  return n;
}

// The range bounds are cast to long long, so fractional bounds are cut toward zero before the
// whole-number check.
long long Integer(const QJsonValue& v, const std::string& path, const SettingRange& range) {
  return Integer(v, path, static_cast<long long>(range.Min), static_cast<long long>(range.Max));
}

std::string Text(const QJsonValue& v, const std::string& path) {
  if (!v.isString()) throw Bad{path, "must be a string"};
  return v.toString().toStdString();
}

// A text that goes into an EDS line.
std::string EdsText(const QJsonValue& v, const std::string& path) {
  // The limit counts code points from toUcs4, not UTF-8 bytes: "é" counts as 1 although it takes 2
  // bytes.
  std::string text = Text(v, path);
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

// "$.slots" with i 2 gives "$.slots[2]".
std::string Item(const std::string& path, qsizetype i) {
  return path + "[" + std::to_string(i) + "]";
}

// A member whose keys are slot numbers ("0" .. slotCount - 1), as in
// "ranges" and "outputErrors": calls `read` with the slot, its list and path.
template <typename ReadSlot>
void ReadBySlot(Members& parent, std::string_view key, int slotCount, ReadSlot read) {
  // An absent member leaves the target map as it was.
  const auto member = parent.Optional(key);
  if (!member) return;
  Members bySlot(*member, parent.PathOf(key));
  const QJsonObject object = member->toObject();
  for (auto item = object.constBegin(); item != object.constEnd(); ++item) {
    const std::string name = item.key().toStdString();
    const std::string path = bySlot.PathOf(name);
    // Only one-digit keys are accepted, which covers every slot because slotCount is at most 8.
    // With slotCount 4, "3" passes while "4" and "03" fail.
    if (name.size() != 1 || name[0] < '0' || name[0] - '0' >= slotCount)
      throw Bad{path, "must name a slot from 0 to " + std::to_string(slotCount - 1)};
    // Marks the slot key as known on bySlot. Every key either passes the check above or throws.
    bySlot.Optional(name);
    read(name[0] - '0', item.value(), path);
  }
}

// Per slot one entry for each digital output byte or analog output channel.
void ReadOutputErrors(Members& m, int slotCount, RackFile::Canopen& c) {
  ReadBySlot(m, "outputErrors", slotCount, [&](int slot, const QJsonValue& list, const std::string& path) {
    const QJsonArray items = Array(list, path);
    // The cap is the length of SlotRecord's ErrorMode array, so the stored list can never hold
    // more entries than a slot record does.
    if (items.size() > static_cast<qsizetype>(std::tuple_size_v<decltype(SlotRecord::ErrorMode)>))
      throw Bad{path, "holds at most " + std::to_string(std::tuple_size_v<decltype(SlotRecord::ErrorMode)>) +
                          " outputs"};
    std::vector<RackOutputError> settings;
    for (qsizetype i = 0; i < items.size(); ++i) {
      Members e(items[i], Item(path, i));
      RackOutputError setting;
      // The widest mode; an analog channel's narrower one is checked with its module.
      setting.mode = static_cast<int>(Integer(e.Required("mode"), e.PathOf("mode"), ranges::DigitalErrorMode));
      setting.value = Number(e.Required("value"), e.PathOf("value"));
      e.CheckNoOthers();
      settings.push_back(setting);
    }
    // Replaces any list already held for that slot rather than adding to it.
    c.outputErrors[slot] = std::move(settings);
  });
}

void ReadCanopen(const QJsonValue& v, const std::string& path, int slotCount, RackFile::Canopen& c) {
  Members m(v, path);
  // With "errorControl" absent, c.heartbeat keeps the value it had before.
  if (auto e = m.Optional("errorControl")) {
    const std::string kind = Text(*e, m.PathOf("errorControl"));
    if (kind != "guarding" && kind != "heartbeat")
      throw Bad{m.PathOf("errorControl"), "must be \"guarding\" or \"heartbeat\""};
    c.heartbeat = kind == "heartbeat";
  }
  // Both the member name and the limits come from the same SettingRange, so they cannot drift
  // apart. An absent member leaves the field untouched.
  const auto number = [&m](const SettingRange& range, double& field) {
    if (auto x = m.Optional(range.Member)) field = Number(*x, m.PathOf(range.Member), range);
  };
  number(ranges::HeartbeatTime, c.heartbeatTime);
  number(ranges::GuardTime, c.guardTime);
  number(ranges::LifeTimeFactor, c.lifeTimeFactor);
  number(ranges::SyncWindowLength, c.syncWindowLength);
  if (auto x = m.Optional("timeStamp")) c.timeStamp = Boolean(*x, m.PathOf("timeStamp"));
  if (auto x = m.Optional("description")) c.description = EdsText(*x, m.PathOf("description"));
  if (auto x = m.Optional("createdBy")) c.createdBy = EdsText(*x, m.PathOf("createdBy"));
  ReadOutputErrors(m, slotCount, c);
  m.CheckNoOthers();
}

std::vector<std::vector<RackUnit>> ReadAssemblies(const QJsonValue& v, const std::string& path,
                                                  int slotCount) {
  const QJsonArray list = Array(v, path);
  // At most 16 assemblies, each holding 1 to 8 units; an empty assembly is refused.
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
      // Depends on slotCount having been read and checked already, which Read does before it
      // reaches "devicenet".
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
    // Exactly three entries, stored by position in the order Poll, Strobe, COS/Cyclic.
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
  // "outputs" and "inputs" are set only when present, so an absent list stays unset and
  // RackFileJson leaves it out again.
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

// Every model a slot may name: the offline module list and the catalogue
// models it leaves out, which a controller still reports (and scan prints).
bool KnownModule(const std::string& name) {
  // Checks the offline list first, then the serial catalogue keys. Both are exact string
  // comparisons.
  const auto offered = OfflineModuleList();
  if (std::find(offered.begin(), offered.end(), name) != offered.end()) return true;
  for (const CatalogueEntry& row : SerialCatalogue())
    if (row.Key == name) return true;
  return false;
}

// A newer program's file may mean something this one cannot do: its version
// is refused before any member is judged.
void ReadFormat(Members& m) {
  // Both "format" and "version" may be absent; only a present value is judged.
  if (const auto format = m.Optional("format")) {
    const std::string text = Text(*format, m.PathOf("format"));
    if (text != RackFileFormat)
      throw Bad{m.PathOf("format"),
                "\"" + EchoText(text) + "\" is not a rack file (must be \"" + RackFileFormat + "\")"};
  }
  if (const auto version = m.Optional("version")) {
    const QJsonValue& v = *version;
    if (!v.isDouble() || std::floor(v.toDouble()) != v.toDouble())
      throw Bad{m.PathOf("version"), "must be a whole number"};
    // Compared as a double, so 1 and 1.0 are the same version.
    if (v.toDouble() != RackFileVersion)
      throw Bad{m.PathOf("version"),
                "version " +
                    QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toStdString() +
                    " is not known; this program reads version " + std::to_string(RackFileVersion)};
  }
  // "controller" is only marked known, so CheckNoOthers accepts it. Its contents are never read.
  m.Ignore("controller");
}

// The order matters. "application" sets the nodeId and baudCode limits, and "slotCount" must come
// before "slots", "ranges" and the assemblies, which are all checked against it.
RackFile Read(const QJsonValue& root) {
  RackFile rack;
  Members m(root, "$");
  ReadFormat(m);
  const std::string app = Text(m.Required("application"), m.PathOf("application"));
  if (app != "CANopen" && app != "DeviceNet")
    throw Bad{m.PathOf("application"), "must be \"CANopen\" or \"DeviceNet\""};
  rack.application = app == "CANopen" ? Application::CANopen : Application::DeviceNet;
  rack.slotCount = static_cast<int>(Integer(m.Required("slotCount"), m.PathOf("slotCount"), 1, 8));
  // Integer has already bounded the value to 1..8; this keeps only 1, 2, 4 and 8. For example, 3
  // passes the first check and fails here.
  if (rack.slotCount != 1 && rack.slotCount != 2 && rack.slotCount != 4 && rack.slotCount != 8)
    throw Bad{m.PathOf("slotCount"), "must be 8, 4, 2 or 1"};
  const bool canopen = rack.application == Application::CANopen;
  // First bounded to 0..255, then narrowed by application. For example, 100 passes for CANopen but
  // is refused for DeviceNet.
  rack.nodeId = Integer(m.Required("nodeId"), m.PathOf("nodeId"), 0, 255);
  if (canopen && rack.nodeId > 127) throw Bad{m.PathOf("nodeId"), "CANopen Node ID can't more then 127 !"};
  if (!canopen && rack.nodeId > 63) throw Bad{m.PathOf("nodeId"), "DeviceNet Node ID can't more then 63 !"};
  // The upper limit is 7 for CANopen and 2 for DeviceNet.
  rack.baudCode = static_cast<int>(Integer(m.Required("baudCode"), m.PathOf("baudCode"), 0, canopen ? 7 : 2));

  const std::string slotsPath = m.PathOf("slots");
  const QJsonArray slots = Array(m.Required("slots"), slotsPath);
  // There must be one name per slot, "None" entries included, as in the header's example.
  if (static_cast<int>(slots.size()) != rack.slotCount)
    throw Bad{slotsPath, "must name exactly " + std::to_string(rack.slotCount) + " modules"};
  for (qsizetype i = 0; i < slots.size(); ++i) {
    std::string name = Text(slots[i], Item(slotsPath, i));
    if (!KnownModule(name))
      throw Bad{Item(slotsPath, i), "\"" + EchoText(name) + "\" is not in the module list"};
    rack.modules.push_back(std::move(name));
  }

  ReadBySlot(m, "ranges", rack.slotCount, [&](int slot, const QJsonValue& list, const std::string& path) {
    std::vector<int> positions;
    const QJsonArray items = Array(list, path);
    if (items.size() > 17) throw Bad{path, "holds at most 17 channels"};
    for (qsizetype ch = 0; ch < items.size(); ++ch) {
      // Each range entry is a position from 0 to 255; it is not checked here against the module's
      // list.
      const int position = static_cast<int>(Integer(items[ch], Item(path, ch), 0, 255));
      // A CANopen image keeps two range words per slot: channels 8 and 9 of
      // a ten-channel module are never written, and the controller reports
      // them at the first range of their list. Any other choice would be
      // dropped by the write while the EDS file and the change list claimed it.
      if (canopen && ch >= StoredRangeChannels(Application::CANopen) && position != 0)
        throw Bad{Item(path, ch), "a CANopen controller holds ranges for channels 0 to " +
                                      std::to_string(StoredRangeChannels(Application::CANopen) - 1) +
                                      " (channel " + std::to_string(ch) +
                                      " keeps the first range of its list, 0)"};
      positions.push_back(position);
    }
    rack.ranges[slot] = std::move(positions);
  });
  // Both blocks are read when present, whatever the application, while RackFileJson writes only
  // the active application's block.
  if (const auto c = m.Optional("canopen"))
    ReadCanopen(*c, m.PathOf("canopen"), rack.slotCount, rack.canopen);
  if (const auto d = m.Optional("devicenet"))
    ReadDeviceNet(*d, m.PathOf("devicenet"), rack.slotCount, rack.devicenet);
  m.CheckNoOthers();
  return rack;
}

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// std::map iterates in ascending slot order, and the keys are written as decimal digits, the form
// ReadBySlot accepts.
template <typename Value, typename ToJson>
QJsonObject BySlot(const std::map<int, Value>& values, ToJson toJson) {
  QJsonObject object;
  for (const auto& [slot, value] : values) object.insert(QString::number(slot), toJson(value));
  return object;
}

QJsonArray Assemblies(const std::vector<std::vector<RackUnit>>& assemblies) {
  QJsonArray list;
  for (const auto& assembly : assemblies) {
    QJsonArray units;
    for (const RackUnit& unit : assembly) units.append(QJsonObject{{"slot", unit.slot}, {"unit", unit.unit}});
    list.append(units);
  }
  return list;
}

// Writes every member, including empty texts and an empty "outputErrors" object, each of which the
// reader accepts.
QJsonObject CanopenJson(const RackFile::Canopen& c) {
  return QJsonObject{
      {"errorControl", c.heartbeat ? "heartbeat" : "guarding"},
      {"heartbeatTime", c.heartbeatTime},
      {"guardTime", c.guardTime},
      {"lifeTimeFactor", c.lifeTimeFactor},
      {"syncWindowLength", c.syncWindowLength},
      {"timeStamp", c.timeStamp},
      {"description", Q(c.description)},
      {"createdBy", Q(c.createdBy)},
      {"outputErrors", BySlot(c.outputErrors,
                              [](const std::vector<RackOutputError>& settings) {
                                QJsonArray list;
                                for (const RackOutputError& e : settings)
                                  list.append(QJsonObject{{"mode", e.mode}, {"value", e.value}});
                                return list;
                              })},
  };
}

// "outputs" and "inputs" appear only when set, matching how the reader treats them as optional.
QJsonObject DeviceNetJson(const RackFile::DeviceNet& d) {
  QJsonObject object{
      {"produced", QJsonArray{d.produced[0], d.produced[1], d.produced[2]}},
      {"consumed", d.consumed},
      {"defaultConnection", d.defaultConnection},
      {"description", Q(d.description)},
      {"createdBy", Q(d.createdBy)},
  };
  if (d.outputs) object.insert("outputs", Assemblies(*d.outputs));
  if (d.inputs) object.insert("inputs", Assemblies(*d.inputs));
  return object;
}

}  // namespace

// QJsonObject keeps its keys sorted, so the members appear in the text sorted by name rather than
// in the order listed here.
std::string RackFileJson(const RackFile& rack) {
  const bool canopen = rack.application == Application::CANopen;
  QJsonArray slots;
  for (const std::string& name : rack.modules) slots.append(Q(name));
  QJsonObject root{
      {"format", RackFileFormat},
      {"version", RackFileVersion},
      {"application", canopen ? "CANopen" : "DeviceNet"},
      {"slotCount", rack.slotCount},
      {"nodeId", static_cast<qint64>(rack.nodeId)},
      {"baudCode", rack.baudCode},
      {"slots", slots},
      {"ranges", BySlot(rack.ranges,
                        [](const std::vector<int>& positions) {
                          QJsonArray list;
                          for (int position : positions) list.append(position);
                          return list;
                        })},
  };
  if (canopen)
    root.insert("canopen", CanopenJson(rack.canopen));
  else
    root.insert("devicenet", DeviceNetJson(rack.devicenet));
  // The controller notes are written for the person; on the way back in, ReadFormat passes them
  // over.
  if (rack.controller)
    root.insert("controller", QJsonObject{{"firmware", Q(rack.controller->firmware)},
                                          {"baud", Q(rack.controller->baud)},
                                          {"storedConfiguration", Q(rack.controller->storedConfiguration)}});
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

FileWriteResult SaveRackFile(const std::filesystem::path& path, const RackFile& rack) {
  return WriteFileWhole(path, RackFileJson(rack));
}

RackFileResult LoadRackFile(const std::filesystem::path& path) {
  // An input error is returned unchanged. A content error gets the echoed path put in front of it.
  const InputFileResult file = ReadInputFile(path, "a rack file");
  if (!file.bytes) return {std::nullopt, file.error};
  RackFileResult result = ReadRackFile(*file.bytes);
  if (!result.rack) result.error = EchoPath(path.string()) + ": " + result.error;
  return result;
}

RackFileResult ReadRackFile(std::string_view text) {
  RackFileResult result;
  QJsonParseError parseError{};
  // fromRawData wraps the bytes without copying them; the view only has to last through fromJson.
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), &parseError);
  // Qt keeps one of two equal members and turns a lone surrogate into "?"
  // without a word, and names no field for a text that is not UTF-8.
  if (parseError.error == QJsonParseError::NoError || parseError.error == QJsonParseError::IllegalUTF8String)
    if (const auto fault = FindJsonTextFault(text)) {
      // A fault found by the text check wins over Qt's own error, so a bad UTF-8 string is named
      // by its path instead of a byte offset. If the check finds nothing, Qt's error is still
      // reported below.
      result.error = fault->path + ": " + fault->what;
      return result;
    }
  if (parseError.error != QJsonParseError::NoError) {
    result.error = "$: not a JSON document (" + PlaceOf(text, parseError.offset) + ": " +
                   parseError.errorString().toStdString() + ")";
    return result;
  }
  try {
    // An array root is passed on as an array, so Members reports "$: must be an object" instead of
    // reading an empty object.
    result.rack = Read(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
  } catch (const Bad& bad) {
    // result.rack stays empty, so callers tell success from failure by rack, not by error.
    result.error = bad.path + ": " + bad.what;
  }
  return result;
}

}  // namespace fieldset
