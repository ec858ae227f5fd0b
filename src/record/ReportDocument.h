#pragma once
// The commissioning report laid out by Qt's text document: written as HTML or
// PDF (A4 or Letter), whole, so a failure never leaves half a report.

#include <filesystem>
#include <string>

#include "base/FileOutput.h"

class QPagedPaintDevice;

namespace fieldset {

enum class ReportPaper { A4, Letter };

// The HTML as it is (UTF-8).
FileWriteResult WriteReportHtml(const std::filesystem::path& file, const std::string& html);

// The HTML laid out on pages of the paper with 15 mm margins and page numbers.
FileWriteResult WriteReportPdf(const std::filesystem::path& file, const std::string& html, ReportPaper paper);

// The same layout onto a printer (or any paged device) the caller set up.
void PrintReport(QPagedPaintDevice& device, const std::string& html);

// "pdf" for a file name ending in .pdf (any case), else "html".
bool IsPdfName(const std::filesystem::path& file);

}  // namespace fieldset
