// The commissioning report as a PDF read back as text: the modules, the
// ranges and the rows of the I/O map are on its pages, on A4 and on Letter.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <fstream>

#include "rack/RackApply.h"
#include "rack/RackRacks.h"
#include "record/IoMap.h"
#include "record/ReportDocument.h"
#include "record/ReportHtml.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

// Builds the state a report is made from: a state reset as at startup, with the rack file applied
// offline. A failed apply is only an EXPECT failure, so the state is still returned and the later
// text checks show what is missing.
SharedState Applied(const RackFile& rack) {
  testing::ScriptedOperator person;
  SharedState state;
  ResetAtStartup(state);
  EXPECT_TRUE(ApplyRackFile(state, rack, RackTarget::Offline, person).Applied());
  return state;
}

// Fixed facts for every report in this file; EdsSha256 is also among the texts the CANopen case
// looks for, so that field must reach the PDF's pages.
ReportFacts Facts() {
  ReportFacts facts;
  facts.Date = "2026-12-12 10:00";
  facts.ProgramVersion = "2.1";
  facts.Port = "COM 1 (/dev/ttyUSB0)";
  facts.EdsFile = "/plant/line4/COPn9.eds";
  facts.EdsSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  facts.BackupFile = "/plant/backups/eeprom-backup-20261212-095959-canopen-node9-ttyUSB0.json";
  facts.ReadBack = "Every word written was read back and matched.";
  return facts;
}

// Runs a poppler tool; the output, or nothing when the tool is missing.
std::optional<std::string> RunTool(const QString& tool, const QStringList& arguments) {
  // A tool that is not on the PATH gives nullopt, which the caller turns into a skip rather than a
  // failure.
  if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
  QProcess process;
  process.start(tool, arguments);
  // Waits with no timeout. Only standard output is returned, so a tool that runs but fails gives
  // an empty string, not nullopt.
  process.waitForFinished(-1);
  return process.readAllStandardOutput().toStdString();
}

// Blanks and line breaks as one blank: a cell's text may be wrapped.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    // Leading blanks are dropped and runs collapse to one blank, e.g. "a\n  b" gives "a b". A
    // trailing run still leaves one blank.
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

class Report : public ::testing::Test {
 protected:
  // Each test gets its own fresh folder, removed with everything in it afterwards.
  void SetUp() override { folder = testing::FreshTestFolder("fieldset-report"); }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(Report, ThePdfHoldsModulesRangesAndEveryMapRow) {
  struct Case {
    const char* name;
    RackFile rack;
    std::vector<std::string> texts;
  };
  // Each case lists texts that must appear on the pages; every row of the rack's I/O map is
  // checked as well, below.
  const Case cases[] = {
      {"canopen",
       testing::CanopenRack(true),
       {"PX02", "SX112", "PX04", "PX05", "SX101", "PX23", "SX113", "SX132", "Pt100", "4~20 mA", "Heartbeat",
        "1500 ms", "RPDO1", "TPDO2", "drive the error value", Facts().EdsSha256, "Accepted by"}},
      {"devicenet",
       testing::DeviceNetRack(),
       {"PX05", "SX105", "PX02", "SX113", "PX23", "SX132", "PX03", "Output assemblies", "Input assemblies",
        "Bit-Strobe", "COS/Cyclic", "Default connection: Cyclic", "Accepted by"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SharedState state = Applied(c.rack);
    // The HTML is built once per rack and rendered on both paper sizes.
    const std::string html = CommissioningReportHtml(state, Facts());
    for (const ReportPaper paper : {ReportPaper::A4, ReportPaper::Letter}) {
      const bool a4 = paper == ReportPaper::A4;
      SCOPED_TRACE(a4 ? "A4" : "Letter");
      // The name carries rack and paper, so the four PDFs of this test do not overwrite each
      // other.
      const std::filesystem::path pdf = folder / (std::string(c.name) + (a4 ? "-a4.pdf" : "-letter.pdf"));
      const FileWriteResult written = WriteReportPdf(pdf, html, paper);
      ASSERT_TRUE(written.Ok) << written.Error;
      const auto info = RunTool("pdfinfo", {QString::fromStdString(pdf.string())});
      // The skip comes after the first PDF was written and checked as Ok, so writing is still
      // tested where poppler is absent.
      if (!info) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) is not installed";
      // pdfinfo's page size line must name the paper asked for, in pdfinfo's own spelling.
      EXPECT_NE(info->find(a4 ? "(A4)" : "(letter)"), std::string::npos) << *info;
      const std::string text =
          Squeezed(*RunTool("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"}));
      for (const std::string& expected : c.texts)
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
      // Every row's tag must be on the pages; rows with an empty Range are checked by their tag
      // alone.
      for (const IoMapRow& row : BuildIoMap(state).Rows) {
        EXPECT_NE(text.find(row.Tag), std::string::npos) << row.Tag;
        if (!row.Range.empty()) {
          EXPECT_NE(text.find(row.Range), std::string::npos) << row.Tag << " " << row.Range;
        }
      }
    }
  }
}

TEST_F(Report, TheHtmlIsWrittenAsMadeAndEscapesTheUsersTexts) {
  SharedState state = Applied(testing::DeviceNetRack());
  ReportFacts facts = Facts();
  // A user's path holding each of the characters HTML must escape: <, >, & and a double quote.
  facts.EdsFile = "/plant/<line 4> & \"B\"/TAVODNS 12.eds";
  const std::string html = CommissioningReportHtml(state, facts);
  // The escaped path must be in the HTML, with each of the four characters replaced by its entity.
  EXPECT_NE(html.find("/plant/&lt;line 4&gt; &amp; &quot;B&quot;/TAVODNS 12.eds"), std::string::npos);
  const std::filesystem::path file = folder / "report.html";
  ASSERT_TRUE(WriteReportHtml(file, html).Ok);
  // The HTML file holds exactly the string it was given.
  EXPECT_EQ(testing::FileText(file), html);
  // The extension test ignores case: ".PDF" counts as a PDF name.
  EXPECT_TRUE(IsPdfName("a/Report.PDF"));
  EXPECT_FALSE(IsPdfName("a/report.html"));
}

TEST_F(Report, AReportThatCannotBeWrittenSaysWhere) {
  // The folder "missing" is never created, so this write has to fail.
  const std::filesystem::path file = folder / "missing" / "report.pdf";
  const FileWriteResult written = WriteReportPdf(file, "<p>x</p>", ReportPaper::A4);
  EXPECT_FALSE(written.Ok);
  // The error must name the full path, so a person can see where the report was meant to go.
  EXPECT_NE(written.Error.find(file.string()), std::string::npos) << written.Error;
}

}  // namespace
}  // namespace fieldset
