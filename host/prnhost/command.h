// Commands of the host tool: each command file registers itself with a name,
// a one-line summary and its usage text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace prnhost {

// The text as a JSON string: in double quotes, with quotes, backslashes and
// control bytes escaped.
std::string JsonQuoted(const std::string& text);

// The command line after the command's name: options ("--name value" or
// "--name=value"), flags ("--name") and positional arguments.
class Args {
 public:
  explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}

  // The value of --name, if given. Throws UsageError when --name is last.
  std::optional<std::string> Option(const std::string& name) const;
  std::string Require(const std::string& name) const;
  // Every value of a repeatable --name, in order.
  std::vector<std::string> OptionValues(const std::string& name) const;
  bool Flag(const std::string& name) const;
  // Arguments that are neither options nor their values, given the names of
  // the options that take a value.
  std::vector<std::string> Positional(const std::vector<std::string>& valueOptions) const;
  // Every word, in order (for commands that dispatch to subcommands).
  const std::vector<std::string>& Words() const { return words_; }

 private:
  std::vector<std::string> words_;
};

// A command-line mistake: printed with the command's usage, exit code 2.
struct UsageError {
  std::string message;
  // For a subcommand's mistake, its name and synopsis, printed in place of
  // the command's; empty for the command's own.
  std::string subcommand = {};
  std::string synopsis = {};
};
// A failure of the command itself: printed, exit code 1.
struct CommandError {
  std::string message;
};

// A failure that the user must read as "prnhost COMMAND: what failed: why".
CommandError Failure(const std::string& what, const std::string& why);

// The whole of a file a command is given, or nothing with `why` ("no such
// file", "it is a folder", the system's words for another failure). The
// second form throws CommandError "cannot read PATH: WHY".
std::optional<std::string> ReadInputFile(const std::string& path, std::string* why);
std::string ReadInputFile(const std::string& path);

// Checks a file a command is to write before it does anything: throws
// CommandError "cannot write PATH: WHY" when PATH is a folder or its folder
// is not there.
void CheckOutputFile(const std::string& path);

struct Command {
  std::string name;
  std::string summary;
  // The first line is the synopsis that a usage error prints; the rest is
  // the help text of "--help".
  std::string usage;
  int (*run)(const Args& args);
  // The options the command knows, each "--name" (a flag) or "--name="
  // (an option with a value). When given, every other word that begins with
  // "-" is a usage error before the command runs. --answer and --help are
  // common to all commands and need not be listed.
  std::optional<std::vector<std::string>> options = std::nullopt;
  // The command only reads: it runs on a system root that cannot be written
  // (the registry database is then opened read-only).
  bool readsOnly = false;
  // For a command with subcommands: the help of the subcommand the words
  // name, or "" for the command's own help.
  std::string (*subcommandHelp)(const std::vector<std::string>& words) = nullptr;
};

// The command line of every command, checked before its command runs:
// every word valid UTF-8, and with declared options no unknown ones nor an
// option without its value. Throws UsageError.
void CheckCommandLine(const Command& command, const std::vector<std::string>& words);
// The option check of CheckCommandLine alone, over the options `known`
// (spelt as Command::options), for subcommands that declare their own.
void CheckOptions(const std::vector<std::string>& known, const std::vector<std::string>& words);
// The synopsis of a command: the first line of its usage.
std::string Synopsis(const Command& command);
// Runs a command as prnhost's main does: --help or -h prints its help,
// --answer options are installed, the command line is checked, and the
// errors are printed in the common style ("prnhost COMMAND: ...") with exit
// code 2 for a usage error (followed by the synopsis) and 1 for a failure.
int RunCommand(const Command& command, std::vector<std::string> words);

std::map<std::string, Command>& Commands();

struct RegisterCommand {
  explicit RegisterCommand(Command command) { Commands()[command.name] = std::move(command); }
};

}  // namespace prnhost
