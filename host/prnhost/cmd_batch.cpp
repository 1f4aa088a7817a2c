// prnhost batch: the commands of a file, one a line, run one after another in
// this one process, as many separate runs of the tool would run them. A run
// of many jobs pays for starting the tool and loading the plug-ins once.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "framework/description/kwlsingleton.h"
#include "framework/description/resourcehandler.h"
#include "framework/paper/form.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "platform/winwindow.h"

namespace prnhost {
namespace {

// A line's words: separated by blanks; a word in single or double quotes
// keeps its blanks (no escapes inside). False for an unclosed quote.
bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
      ++at;
      continue;
    }
    std::string word;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') {
      const char c = line[at++];
      if (c != '\'' && c != '"') {
        word += c;
        continue;
      }
      const size_t close = line.find(c, at);
      if (close == std::string::npos) return false;
      word += line.substr(at, close - at);
      at = close + 1;
    }
    words->push_back(std::move(word));
  }
  return true;
}

// The framework's process-wide state that belongs to the printer a command
// opened: the device description (kept for the process, "whatever printer
// it names"), the resource DLLs' module map of that printer's driver folder
// and the forms registry bound to that printer. A run of its own starts
// without them, so each line does too; otherwise a line for a second printer
// got the first printer's description and resources.
void ForgetPrinterState() {
  Qvpf::CKWLSingleton::DiscardDescription();
  Qvpf::CResourceAccess::ReleaseShared();
  Qvpf::ReleaseFormRegistry();
}

int RunBatch(const Args& args) {
  const std::vector<std::string> files = args.Positional({});
  if (files.size() != 1) throw UsageError{"one FILE is needed"};
  std::ifstream in(files[0], std::ios::binary);
  if (!in) throw Failure("cannot read " + Printable(files[0]), "it cannot be opened");
  // Every line is checked before the first runs, so that a mistake in the
  // file runs nothing.
  std::vector<std::vector<std::string>> lines;
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    std::vector<std::string> words;
    if (!SplitWords(line, &words)) throw UsageError{"line " + std::to_string(number) + ": a quote is not closed"};
    if (words.empty() || words[0][0] == '#') {
      lines.emplace_back();
      continue;
    }
    if (words[0] == "batch") throw UsageError{"line " + std::to_string(number) + ": a batch runs no batch"};
    if (Commands().find(words[0]) == Commands().end())
      throw UsageError{"line " + std::to_string(number) + ": unknown command '" + Printable(words[0]) + "'"};
    lines.push_back(std::move(words));
  }
  if (in.bad()) throw Failure("cannot read " + Printable(files[0]), "reading failed");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const Command& command = Commands().at(lines[i][0]);
    // An action one line could not do is that line's alone.
    qvplat::test::ClearInputFailures();
    ForgetPrinterState();
    const int code = RunCommand(command, std::vector<std::string>(lines[i].begin() + 1, lines[i].end()));
    // The command's own output (either stream) comes before its line.
    std::cout.flush();
    std::fflush(stdout);
    std::cerr.flush();
    std::printf("batch: line %zu exit %d\n", i + 1, code);
    std::fflush(stdout);
  }
  return 0;
}

const RegisterCommand kBatch(
    {"batch", "run the commands of a file, one a line, in one process",
     "FILE\n\n"
     "Runs each line of FILE as a command of this tool (its name and its words,\n"
     "separated by blanks; a word in single or double quotes keeps its blanks),\n"
     "one after another in this one process, and after each prints\n"
     "'batch: line N exit CODE' with the exit code that the command would have\n"
     "ended a run of its own with. Empty lines and lines that begin with '#' are\n"
     "skipped. A line with an unknown command, a batch line or an unclosed quote\n"
     "is a usage error, found before any line runs. Exit code 0 when every line\n"
     "ran, whatever their codes.",
     RunBatch, std::vector<std::string>{}});

}  // namespace
}  // namespace prnhost
