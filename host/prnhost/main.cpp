// prnhost: the user's entry to the driver on Linux. It plays the parts of the
// operating system that the plug-ins expect around them (installing printers,
// the spooler, the core driver, an application printing) from the command line.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>

#include "host/prnhost/answers.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "platform/winstring.h"

namespace prnhost {

// The table is built at the first call, so code that runs before main already finds it ready. The
// map keeps the commands sorted by name, which is the order PrintHelp lists them in.
std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}

std::string JsonQuoted(const std::string& text) {
  std::string out = "\"";
  // The loop variable must be unsigned: as a negative char, a byte above 0x7F would count as less
  // than 0x20 and be escaped.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Accepts "NAME VALUE" and "NAME=VALUE"; the first occurrence wins. "NAME=" gives an empty string,
// which differs from the nullopt of an absent option, and NAME as the last word is a usage error.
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

// Only absence is refused; an empty value given as "NAME=" is returned to the caller.
std::string Args::Require(const std::string& name) const {
  auto value = Option(name);
  if (!value) throw UsageError{name + " is required"};
  return *value;
}

// Unlike Option, this gathers every occurrence, in command-line order, and returns an empty list
// when there is none.
std::vector<std::string> Args::OptionValues(const std::string& name) const {
  const std::string prefix = name + "=";
  std::vector<std::string> values;
  for (size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] == name) {
      if (i + 1 >= words_.size()) throw UsageError{name + " needs a value"};
      // The increment steps over the value, so a value that happens to equal the name is not read
      // as another occurrence.
      values.push_back(words_[++i]);
    } else if (words_[i].rfind(prefix, 0) == 0) {
      values.push_back(words_[i].substr(prefix.size()));
    }
  }
  return values;
}

bool Args::Flag(const std::string& name) const {
  for (const auto& word : words_)
    if (word == name) return true;
  return false;
}

// The caller lists the options that take a value, without "=". With "--port" listed, "--port 9100
// a.txt" leaves only "a.txt"; were it not listed, "9100" would count as positional too.
// "--port=9100" is a single word and skips nothing after it. A word with one dash, such as "-5",
// stays positional.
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

// Builds the error but does not throw it; the caller writes the throw. RunCommand prints the
// message and ends with status 1.
CommandError Failure(const std::string& what, const std::string& why) { return CommandError{what + ": " + why}; }

// The first line of the usage text, or all of it when it has no line break.
std::string Synopsis(const Command& command) { return command.usage.substr(0, command.usage.find('\n')); }

namespace {

// Whether the bytes are well-formed UTF-8, as the platform's strict
// conversion judges them.
bool IsValidUtf8Argument(const std::string& text) {
  // The conversion returns 0 for a length of zero, which would look like a refusal, so empty text
  // is accepted beforehand.
  if (text.empty()) return true;
  // The conversion takes its length as an int; a longer text would not survive the cast.
  if (text.size() > static_cast<size_t>(INT_MAX)) return false;
  // With no output buffer the call only counts the units needed, and the strict flag makes it
  // return 0 for malformed input.
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0) >
         0;
}

bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h"; }

void PrintHelp() {
  std::cout << "usage: prnhost COMMAND [OPTIONS]\n\n"
               "The system root is the folder named by QV_SYSTEM_ROOT (default ~/.prnroot).\n"
               "Message boxes are answered by --answer yes|no|ok|cancel|abort|retry|ignore[,check]\n"
               "(repeatable, in order), else on the terminal, else by their default button.\n\n"
               "Commands:\n";
  // The list goes out through printf between two uses of std::cout; the order holds because the
  // standard streams are synchronised by default.
  for (const auto& [name, command] : Commands()) {
    std::printf("  %-14s %s\n", name.c_str(), command.summary.c_str());
  }
  std::cout << "\n'prnhost COMMAND --help' explains a command.\n";
}

}  // namespace

// Arguments are numbered from 1 in the message. A command that declares no option list skips the
// second check, so its unknown options are not refused here.
void CheckCommandLine(const Command& command, const std::vector<std::string>& words) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (!IsValidUtf8Argument(words[i]))
      throw UsageError{"argument " + std::to_string(i + 1) + " is not valid UTF-8"};
  }
  if (command.options) CheckOptions(*command.options, words);
}

// A trailing "=" in the known list marks an option that takes a value. With "--port=" and "--json"
// known, "--port 5", "--port=5" and "--json" pass, while "--json=1" and a final "--port" are
// refused.
void CheckOptions(const std::vector<std::string>& known, const std::vector<std::string>& words) {
  auto takesValue = [&](const std::string& name) {
    return std::find(known.begin(), known.end(), name + "=") != known.end();
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Positional words and values that are negative numbers pass.
    if (word.size() < 2 || word[0] != '-' || std::isdigit(static_cast<unsigned char>(word[1]))) continue;
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (takesValue(name)) {
      // The increment happens only when the word has no "=", and it consumes the value, so a value
      // that starts with a dash is not judged as an option.
      if (equals == std::string::npos && ++i >= words.size()) throw UsageError{name + " needs a value"};
      continue;
    }
    if (std::find(known.begin(), known.end(), name) != known.end()) {
      if (equals != std::string::npos) throw UsageError{name + " takes no value"};
      continue;
    }
    throw UsageError{"unknown option " + Printable(name)};
  }
}

// Returns 0 for help, 2 for a mistake in the command line, 1 for a failure, and otherwise what the
// command itself returns. Help is looked for before any check, so it also works with a bad option
// or an unusable system root.
int RunCommand(const Command& command, std::vector<std::string> words) {
  if (std::find_if(words.begin(), words.end(), IsHelpWord) != words.end()) {
    const std::string sub = command.subcommandHelp != nullptr ? command.subcommandHelp(words) : std::string();
    if (!sub.empty()) {
      std::cout << sub;
      return 0;
    }
    std::cout << "usage: prnhost " << command.name << " " << command.usage << "\n";
    return 0;
  }
  try {
    // Message boxes that the command raises are answered by --answer
    // options, or on the terminal.
    std::vector<std::string> answers = ExtractAnswerOptions(&words);
    // The words are checked before the system root, because CheckSystemRoot may create that
    // folder: a mistyped command leaves nothing on disk.
    CheckCommandLine(command, words);
    // A command that only reads accepts a root it cannot write to.
    CheckSystemRoot(!command.readsOnly);
    InstallAnswers(answers);
    return command.run(Args(std::move(words)));
  } catch (const UsageError& e) {
    // A subcommand's mistake shows the subcommand's synopsis.
    const std::string name = e.subcommand.empty() ? command.name : command.name + " " + e.subcommand;
    const std::string synopsis = e.subcommand.empty() ? Synopsis(command) : e.synopsis;
    std::cerr << "prnhost " << name << ": " << e.message << "\nusage: prnhost " << name << " " << synopsis
              << " (prnhost " << name << " --help explains it)\n";
    return 2;
  } catch (const CommandError& e) {
    std::cerr << "prnhost " << command.name << ": " << e.message << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    // Whatever asked for the memory, the command ends with a word, not an
    // abort (and the word itself needs none).
    std::fprintf(stderr, "prnhost %s: not enough memory\n", command.name.c_str());
    return 1;
  } catch (const std::length_error&) {
    // Strings and vectors throw length_error for a size beyond their maximum, so it is told as a
    // lack of memory too.
    std::fprintf(stderr, "prnhost %s: not enough memory\n", command.name.c_str());
    return 1;
  }
}

}  // namespace prnhost

int main(int argc, char** argv) {
  using namespace prnhost;
  if (argc < 2 || IsHelpWord(argv[1]) || std::string(argv[1]) == "help") {
    PrintHelp();
    // Help that was asked for is a success; a call without a command prints the same text but ends
    // as a usage error.
    return argc < 2 ? 2 : 0;
  }
  auto it = Commands().find(argv[1]);
  if (it == Commands().end()) {
    std::cerr << "prnhost: unknown command '" << Printable(argv[1]) << "' (see prnhost --help)\n";
    return 2;
  }
  return RunCommand(it->second, std::vector<std::string>(argv + 2, argv + argc));
}
