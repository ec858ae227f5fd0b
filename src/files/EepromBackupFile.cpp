/*
 * Writes and reads the JSON EEPROM backup. EepromBackupJson turns an EepromBackup into an indented
 * document with a SHA-256 fingerprint of its runs, and ParseEepromBackup takes bytes back to a
 * backup. Parsing first lets FindJsonTextFault catch what Qt's parser passes silently. Decode then
 * checks every field in turn and throws a Bad holding a JSON path such as $.blocks[1].words[3],
 * which ParseEepromBackup turns into the error text. ReadEepromBackupFile adds the bounded file
 * read and puts the path in front of parse errors; EepromBackupFileName and UniqueBackupPath name
 * new files from the backup's time, application and node.
 */
#include "files/EepromBackupFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <array>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "base/EchoText.h"
#include "files/InputFile.h"
#include "files/JsonTextCheck.h"

namespace fieldset {

namespace {

// Any value other than DeviceNet is written as CANopen.
const char* ApplicationName(Application application) {
  return application == Application::DeviceNet ? "DeviceNet" : "CANopen";
}

// Fixed-width fields in the form YYYY-MM-DDTHH:MM:SS, the form Created reads back with
// Qt::ISODate.
std::string CreatedText(const LocalDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                t.Second);
  return text;
}

// Thrown by the checks below and caught in ParseEepromBackup: `path` says where in the document,
// `what` says what is wrong there.
struct Bad {
  std::string path;
  std::string what;
};

// Texts taken from the file pass through EchoText before they go into a message.
std::string Quoted(const QString& text) {
  return "\"" + EchoText(text.toStdString()) + "\"";
}

// With 17 significant digits a double is shown as the file held it, so 3.0000000000000004 is not
// printed as 3 in a "must be a whole number" message.
std::string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A member present with the value null is returned; only an absent key counts as missing.
QJsonValue Member(const QJsonObject& object, const std::string& path, const char* key) {
  QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined()) throw Bad{path + "." + key, "missing"};
  return value;
}

// JSON numbers arrive as doubles: 5.0 passes and 5.5 fails the floor test. The range is checked on
// the double before the cast, so a huge value is refused instead of overflowing long long.
long long WholeNumber(const QJsonValue& value, const std::string& path, long long low, long long high) {
  if (!value.isDouble()) throw Bad{path, "must be a whole number"};
  const double number = value.toDouble();
  if (number != std::floor(number)) throw Bad{path, NumberText(number) + " must be a whole number"};
  if (number < static_cast<double>(low) || number > static_cast<double>(high))
    throw Bad{path,
              NumberText(number) + " is out of range " + std::to_string(low) + ".." + std::to_string(high)};
  return static_cast<long long>(number);
}

std::string Text(const QJsonValue& value, const std::string& path) {
  if (!value.isString()) throw Bad{path, "must be a text"};
  return value.toString().toStdString();
}

QJsonArray List(const QJsonValue& value, const std::string& path) {
  if (!value.isArray()) throw Bad{path, "must be a list"};
  return value.toArray();
}

LocalDateTime Created(const QJsonValue& value, const std::string& path) {
  const std::string text = Text(value, path);
  // Qt::ISODate also takes milliseconds, which are dropped when the fields are copied below.
  const QDateTime when = QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
  if (!when.isValid())
    throw Bad{path,
              Quoted(QString::fromStdString(text)) + " is not a date and time like 2026-12-12T10:00:00"};
  const QDate date = when.date();
  const QTime time = when.time();
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

// Checks format and version first, so a file of another kind is refused before any other field is
// read; the other fields then follow, each reported with its own path.
EepromBackup Decode(const QJsonDocument& document) {
  if (!document.isObject()) throw Bad{"$", "not a Fieldset EEPROM backup (not a JSON object)"};
  const QJsonObject root = document.object();
  const QJsonValue format = root.value(QLatin1String("format"));
  if (format.isUndefined()) throw Bad{"$.format", "missing: not a Fieldset EEPROM backup"};
  if (!format.isString() || format.toString() != QLatin1String(BackupFormat))
    throw Bad{"$.format", (format.isString() ? Quoted(format.toString()) : std::string("the value")) +
                              " is not \"" + BackupFormat + "\": not a Fieldset EEPROM backup"};
  const QJsonValue version = Member(root, "$", "version");
  // A version written as 1.0 equals BackupVersion; any other number, or a value that is not a
  // number, is refused.
  if (!version.isDouble() || version.toDouble() != BackupVersion)
    throw Bad{"$.version", (version.isDouble() ? NumberText(version.toDouble()) : std::string("the value")) +
                               " is not supported; this program reads version " +
                               std::to_string(BackupVersion)};

  EepromBackup backup;
  backup.Created = Created(Member(root, "$", "created"), "$.created");
  const std::string application = Text(Member(root, "$", "application"), "$.application");
  // The name must match exactly; "canopen" in lower case is refused.
  if (application == "CANopen")
    backup.App = Application::CANopen;
  else if (application == "DeviceNet")
    backup.App = Application::DeviceNet;
  else
    throw Bad{"$.application",
              Quoted(QString::fromStdString(application)) + " is not \"CANopen\" or \"DeviceNet\""};
  backup.NodeId = static_cast<int>(WholeNumber(Member(root, "$", "nodeId"), "$.nodeId", 0, 127));
  backup.BaudCode = static_cast<int>(WholeNumber(Member(root, "$", "baudCode"), "$.baudCode", 0, 15));
  backup.Firmware = Text(Member(root, "$", "firmware"), "$.firmware");
  // 0: taken before any Connect (Reset EEPROM may run then), no rack known.
  backup.SlotCount = static_cast<int>(WholeNumber(Member(root, "$", "slotCount"), "$.slotCount", 0, 8));
  // 3, 5, 6 and 7 pass the range test above but are refused here.
  if (backup.SlotCount != 0 && backup.SlotCount != 1 && backup.SlotCount != 2 && backup.SlotCount != 4 &&
      backup.SlotCount != 8)
    throw Bad{"$.slotCount", std::to_string(backup.SlotCount) + " is not 0, 1, 2, 4 or 8"};
  const QJsonArray slotList = List(Member(root, "$", "slots"), "$.slots");
  // The list length must equal slotCount exactly; with slotCount 0 the list must be [].
  if (slotList.size() != backup.SlotCount)
    throw Bad{"$.slots", "has " + std::to_string(slotList.size()) + " entries for " +
                             std::to_string(backup.SlotCount) + " slots"};
  for (qsizetype i = 0; i < slotList.size(); ++i)
    backup.Slots.push_back(Text(slotList[i], "$.slots[" + std::to_string(i) + "]"));

  const QJsonArray blocks = List(Member(root, "$", "blocks"), "$.blocks");
  if (blocks.isEmpty()) throw Bad{"$.blocks", "empty: nothing to restore"};
  // Which run holds each word of blocks 0..7, so no word is claimed twice.
  std::array<int, BackupBlockCount * EepromBlockWords> owner;
  // -1 marks a word no run has claimed yet; otherwise the entry is the index in $.blocks of the
  // run that holds it.
  owner.fill(-1);
  for (qsizetype i = 0; i < blocks.size(); ++i) {
    const std::string path = "$.blocks[" + std::to_string(i) + "]";
    if (!blocks[i].isObject()) throw Bad{path, "must be an object"};
    const QJsonObject entry = blocks[i].toObject();
    EepromRun run;
    run.Block =
        static_cast<int>(WholeNumber(Member(entry, path, "block"), path + ".block", 0, BackupBlockCount - 1));
    run.Address = static_cast<int>(
        WholeNumber(Member(entry, path, "address"), path + ".address", 0, EepromBlockBytes - 4));
    if (run.Address % 4 != 0)
      throw Bad{path + ".address", std::to_string(run.Address) + " is not a multiple of 4"};
    const QJsonArray words = List(Member(entry, path, "words"), path + ".words");
    if (words.isEmpty()) throw Bad{path + ".words", "empty"};
    // Blocks 0 and 1 hold one image each; only the chain from block 2 goes on.
    const int lastBlock = run.Block < 2 ? run.Block : BackupBlockCount - 1;
    const long long end = run.Block * EepromBlockBytes + run.Address + 4LL * words.size();
    if (end > (lastBlock + 1LL) * EepromBlockBytes)
      throw Bad{path + ".words", std::to_string(words.size()) + " words from block " +
                                     std::to_string(run.Block) + ", address " + std::to_string(run.Address) +
                                     " run past the end of block " + std::to_string(lastBlock)};
    for (qsizetype k = 0; k < words.size(); ++k) {
      const std::string wordPath = path + ".words[" + std::to_string(k) + "]";
      if (!words[k].isDouble()) throw Bad{wordPath, "must be a whole number"};
      const double number = words[k].toDouble();
      // Tested on the double, so -1, 4294967296 or 2.5 is refused before the cast to uint32_t.
      if (number != std::floor(number) || number < 0 || number > 4294967295.0)
        throw Bad{wordPath, NumberText(number) + " is not a 32-bit word (0..4294967295)"};
      run.Words.push_back(static_cast<std::uint32_t>(number));
      // Counts words from the start of block 0, so a run that crosses into the next block claims
      // that block's first words; for example word k of a run in block 2 at address 8 has index (2
      // × EepromBlockBytes + 8) / 4 + k.
      const auto index = static_cast<std::size_t>((run.Block * EepromBlockBytes + run.Address) / 4 + k);
      // A word claimed by two runs, even one reached across the end of a block, is refused, and
      // the message names the earlier run.
      if (owner[index] >= 0)
        throw Bad{wordPath, "block " + std::to_string(index / EepromBlockWords) + ", address " +
                                std::to_string(4 * (index % EepromBlockWords)) + " is in $.blocks[" +
                                std::to_string(owner[index]) + "] too"};
      owner[index] = static_cast<int>(i);
    }
    backup.Blocks.push_back(std::move(run));
  }
  return backup;
}

// The words' fingerprint: each run as "block,address:" and its words in
// decimal, the runs in order. A word changed by hand or on the disk no
// longer matches it.
QString WordsSha256(const EepromBackup& backup) {
  // Built from the decoded words, not the file's text, so reindenting the JSON keeps the
  // fingerprint. For example, one run in block 0 at address 0 with words 258 and 7 gives
  // "0,0:258,7,;".
  std::string text;
  for (const EepromRun& run : backup.Blocks) {
    text += std::to_string(run.Block) + "," + std::to_string(run.Address) + ":";
    for (const std::uint32_t word : run.Words) text += std::to_string(word) + ",";
    text += ";";
  }
  // Lower-case hex digits, the form ParseEepromBackup compares against.
  return QString::fromLatin1(
      QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex());
}

}  // namespace

std::string EepromBackupJson(const EepromBackup& backup) {
  QJsonObject root;
  root.insert("format", QLatin1String(BackupFormat));
  root.insert("version", BackupVersion);
  root.insert("created", QString::fromStdString(CreatedText(backup.Created)));
  root.insert("application", QLatin1String(ApplicationName(backup.App)));
  root.insert("nodeId", backup.NodeId);
  root.insert("baudCode", backup.BaudCode);
  root.insert("firmware", QString::fromStdString(backup.Firmware));
  root.insert("slotCount", backup.SlotCount);
  QJsonArray slotList;
  for (const auto& slot : backup.Slots) slotList.append(QString::fromStdString(slot));
  root.insert("slots", slotList);
  QJsonArray blocks;
  for (const auto& run : backup.Blocks) {
    QJsonObject entry;
    entry.insert("block", run.Block);
    entry.insert("address", run.Address);
    QJsonArray words;
    // Written as qint64 because a word above 2147483647 does not fit in an int.
    for (const std::uint32_t word : run.Words) words.append(static_cast<qint64>(word));
    entry.insert("words", words);
    blocks.append(entry);
  }
  root.insert("blocks", blocks);
  // The fingerprint is taken from the same backup that is written, so a file written here reads
  // back with a matching sha256.
  root.insert("sha256", WordsSha256(backup));
  // Keys in the documented order would need a hand-made writer; QJsonObject
  // sorts them, which every JSON reader takes the same.
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

// The text check runs before a parse error is reported, so a text that is not UTF-8 is named by
// its JSON path rather than by Qt's offset.
EepromBackupFileResult ParseEepromBackup(std::string_view bytes) {
  EepromBackupFileResult result;
  QJsonParseError parseError;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &parseError);
  // Qt keeps one of two equal members and turns a lone surrogate into "?"
  // without a word, and names no field for a text that is not UTF-8.
  if (parseError.error == QJsonParseError::NoError || parseError.error == QJsonParseError::IllegalUTF8String)
    if (const auto fault = FindJsonTextFault(bytes)) {
      result.error = fault->path + ": " + fault->what;
      return result;
    }
  // Any other parse error, or bad UTF-8 that the text check could not place, is reported with Qt's
  // offset and message.
  if (parseError.error != QJsonParseError::NoError) {
    result.error = "$: not a JSON document (offset " + std::to_string(parseError.offset) + ": " +
                   parseError.errorString().toStdString() + ")";
    return result;
  }
  try {
    // Decode throws on the first problem it finds; a backup is returned only when it passes every
    // check and the fingerprint test.
    EepromBackup backup = Decode(document);
    // Backups made before the fingerprint have none.
    const QJsonValue sha = document.object().value(QLatin1String("sha256"));
    // A sha256 that is present must be a string equal to the fingerprint of the decoded words;
    // null or a number fails as well.
    if (!sha.isUndefined() && (!sha.isString() || sha.toString() != WordsSha256(backup)))
      throw Bad{"$.sha256",
                "does not match the words: the backup is damaged, a word was changed since it was "
                "saved; nothing is restored from it"};
    result.backup = std::move(backup);
  } catch (const Bad& bad) {
    result.error = bad.path + ": " + bad.what;
  }
  return result;
}

EepromBackupFileResult ReadEepromBackupFile(const std::filesystem::path& path) {
  EepromBackupFileResult result;
  const InputFileResult file = ReadInputFile(path, "a backup file");
  if (!file.bytes) {
    result.error = file.error;
    return result;
  }
  result = ParseEepromBackup(*file.bytes);
  // The path goes in front of parse errors only, because ReadInputFile's errors already carry it.
  if (!result.backup) result.error = EchoPath(path.string()) + ": " + result.error;
  return result;
}

FileWriteResult WriteEepromBackupFile(const std::filesystem::path& path, const EepromBackup& backup) {
  return WriteFileWhole(path, EepromBackupJson(backup));
}

// Only the fixed part goes through snprintf's buffer; the port name is appended to the std::string
// afterwards, so its length is not limited by that buffer.
std::string EepromBackupFileName(const EepromBackup& backup, const std::string& portName) {
  const LocalDateTime& t = backup.Created;
  char name[80];
  std::snprintf(name, sizeof name, "eeprom-backup-%04d%02d%02d-%02d%02d%02d-%s-node%d", t.Year, t.Month, t.Day,
                t.Hour, t.Minute, t.Second, backup.App == Application::CANopen ? "canopen" : "devicenet",
                backup.NodeId);
  return std::string(name) + (portName.empty() ? "" : "-" + portName) + ".json";
}

std::filesystem::path UniqueBackupPath(const std::filesystem::path& folder, const EepromBackup& backup,
                                       const std::string& portName) {
  const std::string name = EepromBackupFileName(backup, portName);
  // Drops the five characters of ".json", which EepromBackupFileName always puts at the end.
  const std::string stem = name.substr(0, name.size() - 5);
  std::filesystem::path path = folder / name;
  std::error_code error;
  // The search ends at "-999", returning that name even if it is taken; an error from exists
  // counts as a free name.
  for (int n = 2; std::filesystem::exists(path, error) && n < 1000; ++n)
    path = folder / (stem + "-" + std::to_string(n) + ".json");
  return path;
}

}  // namespace fieldset
