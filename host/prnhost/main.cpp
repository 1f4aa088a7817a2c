// prnhost: the user's entry to the driver on Linux. It plays the parts of the
// operating system that the plug-ins expect around them (installing printers,
// the spooler, the core driver, an application printing) from the command line.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "host/prnhost/answers.h"
#include "host/prnhost/command.h"

namespace prnhost {

std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}

std::optional<std::string> Args::Option(const std::string& name) const {
  const std::string prefix = name + "=";
  for (size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] == name) {
      if (i + 1 >= words_.size()) throw UsageError{name + " needs a value"};
      return words_[i + 1];
    }
    if (words_[i].rfind(prefix, 0) == 0) return words_[i].substr(prefix.size());
  }
  return std::nullopt;
}

std::vector<std::string> Args::Options(const std::string& name) const {
  const std::string prefix = name + "=";
  std::vector<std::string> values;
  for (size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] == name) {
      if (i + 1 >= words_.size()) throw UsageError{name + " needs a value"};
      values.push_back(words_[++i]);
    } else if (words_[i].rfind(prefix, 0) == 0) {
      values.push_back(words_[i].substr(prefix.size()));
    }
  }
  return values;
}

std::string Args::Require(const std::string& name) const {
  auto value = Option(name);
  if (!value) throw UsageError{name + " is required"};
  return *value;
}

bool Args::Flag(const std::string& name) const {
  for (const auto& word : words_)
    if (word == name) return true;
  return false;
}

std::vector<std::string> Args::Positional(const std::vector<std::string>& valueOptions) const {
  std::vector<std::string> out;
  for (size_t i = 0; i < words_.size(); ++i) {
    const std::string& word = words_[i];
    if (word.rfind("--", 0) == 0) {
      for (const auto& option : valueOptions)
        if (word == option) ++i;
      continue;
    }
    out.push_back(word);
  }
  return out;
}

namespace {

void PrintHelp() {
  std::cout << "usage: prnhost COMMAND [OPTIONS]\n\n"
               "The system root is the folder named by QV_SYSTEM_ROOT (default ~/.prnroot).\n"
               "Message boxes are answered by --answer yes|no|ok|cancel|abort|retry|ignore[,check]\n"
               "(repeatable, in order), else on the terminal, else by their default button.\n\n"
               "Commands:\n";
  for (const auto& [name, command] : Commands()) {
    std::printf("  %-14s %s\n", name.c_str(), command.summary.c_str());
  }
  std::cout << "\n'prnhost COMMAND --help' explains a command.\n";
}

}  // namespace
}  // namespace prnhost

int main(int argc, char** argv) {
  using namespace prnhost;
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
    PrintHelp();
    return argc < 2 ? 2 : 0;
  }
  auto it = Commands().find(argv[1]);
  if (it == Commands().end()) {
    std::cerr << "prnhost: unknown command '" << argv[1] << "' (see prnhost --help)\n";
    return 2;
  }
  const Command& command = it->second;
  std::vector<std::string> words(argv + 2, argv + argc);
  if (std::find(words.begin(), words.end(), "--help") != words.end()) {
    std::cout << "usage: prnhost " << command.name << " " << command.usage << "\n";
    return 0;
  }
  try {
    // Message boxes that the command raises are answered by --answer
    // options, or on the terminal.
    InstallAnswers(ExtractAnswerOptions(&words));
    return command.run(Args(std::move(words)));
  } catch (const UsageError& e) {
    std::cerr << "prnhost " << command.name << ": " << e.message << "\nusage: prnhost " << command.name << " "
              << command.usage << "\n";
    return 2;
  } catch (const CommandError& e) {
    std::cerr << "prnhost " << command.name << ": " << e.message << "\n";
    return 1;
  }
}
