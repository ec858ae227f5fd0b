/*
 * Keeps a history of write operations as JSON Lines, one compact object per line. ToJson and
 * ParseHistoryLine map each HistoryEntry field to a fixed key. AppendHistoryEntry adds one line to
 * the file, and ReadHistory reads the lines back, skipping any that do not parse. RecordWrite
 * fills an empty time, program version or EDS checksum before appending. HistoryText renders
 * entries as a JSON array or as indented plain text, optionally for one node only.
 */
#include "record/WriteHistory.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <system_error>

#include "files/DataFolder.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace fieldset {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

std::string S(const QJsonValue& value) {
  return value.toString().toStdString();
}

QJsonObject ToJson(const HistoryEntry& e) {
  QJsonObject o;
  o["time"] = Q(e.Time);
  o["version"] = Q(e.ProgramVersion);
  o["port"] = Q(e.Port);
  o["device"] = Q(e.Device);
  o["nodeId"] = e.NodeId;
  o["application"] = Q(e.Application);
  o["operation"] = Q(e.Operation);
  o["result"] = WriteOutcomeText(e.Result);
  o["message"] = Q(e.Message);
  QJsonArray changes;
  for (const std::string& line : e.Changes) changes.append(Q(line));
  o["changes"] = changes;
  o["backup"] = Q(e.BackupFile);
  o["eds"] = Q(e.EdsFile);
  o["edsSha256"] = Q(e.EdsSha256);
  return o;
}

std::optional<WriteOutcome> OutcomeFrom(const std::string& text) {
  // The reverse of WriteOutcomeText. A text that names no outcome gives nullopt, which makes
  // ParseHistoryLine reject the line.
  for (WriteOutcome o : {WriteOutcome::Done, WriteOutcome::Failed, WriteOutcome::Cancelled})
    if (text == WriteOutcomeText(o)) return o;
  return std::nullopt;
}

}  // namespace

const char* WriteOutcomeText(WriteOutcome outcome) {
  switch (outcome) {
    case WriteOutcome::Done:
      return "done";
    case WriteOutcome::Failed:
      return "failed";
    case WriteOutcome::Cancelled:
      return "cancelled";
  }
  // Reached only for a value outside the three enumerators; the empty text matches no outcome in
  // OutcomeFrom.
  return "";
}

std::filesystem::path DefaultHistoryFile() {
  return DataFolder() / "history.jsonl";
}

std::string HistoryLine(const HistoryEntry& entry) {
  return QJsonDocument(ToJson(entry)).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<HistoryEntry> ParseHistoryLine(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  const auto result = OutcomeFrom(S(o["result"]));
  // Only time, operation and a known result are required. A missing string field reads as empty, a
  // missing nodeId as 0 and missing changes as an empty list.
  if (!o["time"].isString() || !o["operation"].isString() || !result) return std::nullopt;
  HistoryEntry e;
  e.Time = S(o["time"]);
  e.ProgramVersion = S(o["version"]);
  e.Port = S(o["port"]);
  e.Device = S(o["device"]);
  e.NodeId = o["nodeId"].toInt();
  e.Application = S(o["application"]);
  e.Operation = S(o["operation"]);
  e.Result = *result;
  e.Message = S(o["message"]);
  for (const auto& change : o["changes"].toArray()) e.Changes.push_back(S(change));
  e.BackupFile = S(o["backup"]);
  e.EdsFile = S(o["eds"]);
  e.EdsSha256 = S(o["edsSha256"]);
  return e;
}

std::string AppendHistoryEntry(const std::filesystem::path& file, const HistoryEntry& entry) {
  std::error_code made;
  // A failure to create the folder is not reported here; if the folder is still missing, the open
  // below fails and returns the error.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), made);
  QFile out(Q(file.string()));
  // ReadWrite together with Append, rather than write-only, lets the code below read back the
  // file's last byte.
  if (!out.open(QIODevice::ReadWrite | QIODevice::Append))
    return file.string() + ": " + out.errorString().toStdString();
  // Each entry ends with its own newline, so the next append starts on a fresh line.
  QByteArray line = QByteArray::fromStdString(HistoryLine(entry)) + '\n';
  // A line cut off by a kill has no line end: this one must not be glued to it.
  if (out.size() > 0 && out.seek(out.size() - 1)) {
    char last = '\n';
    if (out.getChar(&last) && last != '\n') line.prepend('\n');
  }
  // A short write or a failed flush returns the file name with Qt's error text; an empty string
  // means the line was appended.
  if (out.write(line) != line.size() || !out.flush())
    return file.string() + ": " + out.errorString().toStdString();
#ifdef Q_OS_UNIX
  // On the disk before the program goes on: a power cut loses no finished line.
  ::fsync(out.handle());
#endif
  return {};
}

HistoryRead ReadHistory(const std::filesystem::path& file) {
  HistoryRead read;
  QFile in(Q(file.string()));
  // A missing file gives a history with no entries and no warning.
  if (!in.exists()) return read;
  if (!in.open(QIODevice::ReadOnly)) {
    read.Warnings.push_back(file.string() + ": " + in.errorString().toStdString());
    return read;
  }
  // Splitting on LF and trimming each line accepts CR LF endings. The empty piece after the final
  // newline is skipped like any blank line.
  const QList<QByteArray> lines = in.readAll().split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty()) continue;
    if (auto entry = ParseHistoryLine(line.toStdString())) {
      read.Entries.push_back(std::move(*entry));
    } else {
      // Line numbers count from 1 and include blank lines, so they match the file as an editor
      // shows it.
      read.Warnings.push_back(file.filename().string() + ", line " + std::to_string(i + 1) +
                              ": damaged (cut off while written?), skipped");
    }
  }
  return read;
}

std::string FileSha256(const std::filesystem::path& file) {
  QFile in(Q(file.string()));
  // A file that cannot be opened or read gives an empty checksum, not an error.
  if (!in.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&in)) return {};
  return hash.result().toHex().toStdString();
}

std::string RecordWrite(const std::filesystem::path& historyFile, HistoryEntry entry) {
  if (entry.Time.empty())
    entry.Time = QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss").toStdString();
  if (entry.ProgramVersion.empty()) entry.ProgramVersion = FIELDSET_VERSION;
  if (!entry.EdsFile.empty() && entry.EdsSha256.empty()) entry.EdsSha256 = FileSha256(entry.EdsFile);
  return AppendHistoryEntry(historyFile, entry);
}

std::string HistoryText(const std::vector<HistoryEntry>& entries, std::optional<int> node, bool json) {
  if (json) {
    QJsonArray array;
    for (const HistoryEntry& e : entries)
      if (!node || e.NodeId == *node) array.append(ToJson(e));
    // The JSON form is an indented array of the same objects each file line holds.
    return QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
  }
  std::string text;
  for (const HistoryEntry& e : entries) {
    if (node && e.NodeId != *node) continue;
    std::string time = e.Time;
    // The T separator becomes a space in the plain-text view.
    std::replace(time.begin(), time.end(), 'T', ' ');
    text += time + "  node " + std::to_string(e.NodeId) + "  " + e.Application + "  " + e.Operation + "  " +
            WriteOutcomeText(e.Result);
    if (!e.Message.empty()) text += ": " + e.Message;
    text += "  " + e.Port;
    // The device is shown only when it is set and differs from the port.
    if (!e.Device.empty() && e.Device != e.Port) text += " (" + e.Device + ")";
    text += "\n";
    // Each change, the backup and the EDS file get their own lines, indented four spaces under the
    // entry.
    for (const std::string& change : e.Changes) text += "    " + change + "\n";
    if (!e.BackupFile.empty()) text += "    backup: " + e.BackupFile + "\n";
    if (!e.EdsFile.empty()) text += "    EDS file: " + e.EdsFile + "  SHA-256 " + e.EdsSha256 + "\n";
  }
  return text;
}

}  // namespace fieldset
