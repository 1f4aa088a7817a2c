// Commands of the host tool: each command file registers itself with a name,
// a one-line summary and its usage text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace prnhost {

// The command line after the command's name: options ("--name value" or
// "--name=value"), flags ("--name") and positional arguments.
class Args {
 public:
  explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}

  // The value of --name, if given. Throws UsageError when --name is last.
  std::optional<std::string> Option(const std::string& name) const;
  std::string Require(const std::string& name) const;
  // Every value of a repeatable option, in order.
  std::vector<std::string> Options(const std::string& name) const;
  bool Flag(const std::string& name) const;
  // Arguments that are neither options nor their values, given the names of
  // the options that take a value.
  std::vector<std::string> Positional(const std::vector<std::string>& valueOptions) const;

 private:
  std::vector<std::string> words_;
};

// A command-line mistake: printed with the command's usage, exit code 2.
struct UsageError {
  std::string message;
};
// A failure of the command itself: printed, exit code 1.
struct CommandError {
  std::string message;
};

struct Command {
  std::string name;
  std::string summary;
  std::string usage;
  int (*run)(const Args& args);
};

std::map<std::string, Command>& Commands();

struct RegisterCommand {
  explicit RegisterCommand(Command command) { Commands()[command.name] = std::move(command); }
};

}  // namespace prnhost
