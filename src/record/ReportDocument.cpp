/*
 * Turns the report's HTML into output. HTML is written unchanged. For PDF, a QTextDocument is
 * printed onto a QPdfWriter that writes into a memory buffer, and only the finished bytes are
 * handed to WriteFileWhole. PrintReport is the layout step shared by the PDF path and any paged
 * device a caller sets up.
 */
#include "record/ReportDocument.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <algorithm>
#include <cctype>

namespace fieldset {

FileWriteResult WriteReportHtml(const std::filesystem::path& file, const std::string& html) {
  return WriteFileWhole(file, html);
}

void PrintReport(QPagedPaintDevice& device, const std::string& html) {
  QTextDocument document;
  document.setHtml(QString::fromStdString(html));
  document.print(&device);
}

FileWriteResult WriteReportPdf(const std::filesystem::path& file, const std::string& html,
                               ReportPaper paper) {
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&bytes);
    // Only A4 is mapped to A4; every other paper value gets Letter.
    writer.setPageSize(QPageSize(paper == ReportPaper::A4 ? QPageSize::A4 : QPageSize::Letter));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle("Commissioning report");
    writer.setCreator("Fieldset");
    PrintReport(writer, html);
  }
  // The buffer is read only after the writer's scope has closed, so it holds the complete PDF.
  return WriteFileWhole(file, bytes.data().toStdString());
}

bool IsPdfName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".pdf";
}

}  // namespace fieldset
