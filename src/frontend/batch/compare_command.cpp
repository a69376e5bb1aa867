// The compare and report commands.
#include "frontend/batch/compare_command.h"

#include <cstdio>

#include "frontend/atomic_file.h"
#include "frontend/report/compare_report.h"
#include "frontend/report/html_report.h"
#include "frontend/standard_streams.h"

namespace batch {
namespace {

// Reads every file, stopping at the first that fails (its line on stderr). 0 or the exit status.
int ReadAll(const std::vector<std::string>& paths, std::vector<ResultsFile>* files) {
  for (const std::string& path : paths) {
    ResultsFile file;
    std::string error;
    if (const int status = ReadResultsFile(path, &file, &error); status != 0) {
      std::fprintf(stderr, "quorvane: %s\n", error.c_str());
      return status;
    }
    files->push_back(std::move(file));
  }
  return 0;
}

}  // namespace

int RunCompareCommand(const Options& options) {
  std::vector<ResultsFile> files;
  if (const int status = ReadAll(options.files, &files); status != 0) return status;
  const FileComparison comparison = CompareFiles(files[0], files[1], options.noisePercent);
  const std::string lost = frontend::WriteStandardOutput(CompareText(files[0], files[1], comparison));
  if (!lost.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", lost.c_str());
    return 1;
  }
  return options.failOnSlower && comparison.anySlower ? kExitSlower : 0;
}

int RunReportCommand(const Options& options) {
  std::string error;
  // A page that could not be written is known before the files are read.
  if (!frontend::WritesStandardOutput(options.output) && !frontend::CheckWritableTarget(options.output, &error)) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
    return 1;
  }
  std::vector<ResultsFile> files;
  if (const int status = ReadAll(options.files, &files); status != 0) return status;
  const std::string page = HtmlReport(files, options.noisePercent);
  if (frontend::WritesStandardOutput(options.output)) error = frontend::WriteStandardOutput(page);
  else frontend::WriteFileAtomic(options.output, page, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace batch
