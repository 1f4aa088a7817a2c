// The host tool's answers to message boxes: a script built from --answer
// options, a terminal dialogue, and a line for every box nobody saw.
#include "host/prnhost/answers.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <mutex>

#include "host/prnhost/command.h"
#include "platform/winstring.h"

namespace prnhost {
namespace {

using qvplat::test::MessageBoxAnswer;
using qvplat::test::MessageBoxKind;
using qvplat::test::MessageBoxRecord;
using qvplat::test::MessageBoxRequest;
using qvplat::test::MessageBoxSource;

// One button in the three forms the code needs. `word` must be lower case, because ParseAnswer and
// MatchButton compare it with text that Lower has already been through; `name` is the spelling
// that is printed.
struct ButtonWord {
  int button;
  const char* word;
  const char* name;
};
// Close and Help stand here so that they can be named in prompts and lines, although ParseAnswer
// refuses both as scripted answers.
constexpr ButtonWord kButtons[] = {
    {IDOK, "ok", "OK"},
    {IDCANCEL, "cancel", "Cancel"},
    {IDABORT, "abort", "Abort"},
    {IDRETRY, "retry", "Retry"},
    {IDIGNORE, "ignore", "Ignore"},
    {IDYES, "yes", "Yes"},
    {IDNO, "no", "No"},
    {IDCLOSE, "close", "Close"},
    {IDHELP, "help", "Help"},
    {IDTRYAGAIN, "tryagain", "Try Again"},
    {IDCONTINUE, "continue", "Continue"},
};
constexpr char kCheckWord[] = "check";
constexpr char kCheckText[] = "Don't show this message again";

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, so a byte above 0x7F has to pass
  // through unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

const char* WordOf(int button) {
  for (const ButtonWord& b : kButtons) {
    if (b.button == button) return b.word;
  }
  return "?";
}

std::string Utf8(const std::u16string& text) {
  if (text.empty()) return {};
  // The first call only measures. The length is passed explicitly, so the count includes no NUL
  // and the string gets exactly n bytes from the second call.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The text on one line: line breaks become " / ", trailing ones go.
std::string OneLine(const std::u16string& text) {
  std::string utf8 = Utf8(text);
  std::string out;
  // A break is held back until another character follows, so a run of them gives one separator and
  // leading or trailing ones give none: "A\r\n\r\nB\n" becomes "A / B".
  bool pendingBreak = false;
  for (char c : utf8) {
    if (c == '\r' || c == '\n') {
      pendingBreak = true;
      continue;
    }
    if (pendingBreak && !out.empty()) out += " / ";
    pendingBreak = false;
    out += c;
  }
  return out;
}

std::string ButtonList(const std::vector<int>& buttons) {
  std::string out;
  for (int button : buttons) {
    if (button == IDHELP) continue;  // it does not close the box
    if (!out.empty()) out += ", ";
    out += ButtonName(button);
  }
  return out;
}

// The button a person's word stands for among the box's buttons: its word
// or an unambiguous beginning of it ("y", "n", "o"); 0 when none.
int MatchButton(const std::string& word, const std::vector<int>& buttons) {
  // Holds the one button whose word begins with the input so far; a second such button makes the
  // input ambiguous. In a box with Cancel, Try Again and Continue, "c" gives 0 and "co" gives
  // Continue.
  int found = 0;
  for (int button : buttons) {
    if (button == IDHELP) continue;
    const std::string full = WordOf(button);
    if (full == word) return button;
    // An empty word is a beginning of every word, so without the first test ",check" alone would
    // choose the button of a one-button box.
    if (!word.empty() && full.rfind(word, 0) == 0) {
      if (found != 0) return 0;
      found = button;
    }
  }
  return found;
}

// Shows a box on the terminal and reads the answer; an empty line or the
// end of the input takes the default button.
MessageBoxAnswer AskOnTerminal(const MessageBoxRequest& request, std::istream& in, std::ostream& out) {
  out << "\n=== " << Utf8(request.caption) << " ===\n" << Utf8(request.text);
  if (request.text.empty() || request.text.back() != u'\n') out << "\n";
  if (request.kind == MessageBoxKind::CheckBox) out << "[ ] " << kCheckText << "\n";
  out << "Buttons: " << ButtonList(request.buttons) << "\n";
  // Asks again after an input that fits no button. An empty line and the end of the input both
  // leave the loop, so a closed input cannot keep it turning.
  for (;;) {
    out << "Answer (" << WordOf(request.defaultButton);
    for (int button : request.buttons) {
      if (button != request.defaultButton && button != IDHELP) out << "/" << WordOf(button);
    }
    if (request.kind == MessageBoxKind::CheckBox) out << "[," << kCheckWord << "]";
    out << "; empty for " << ButtonName(request.defaultButton) << "): " << std::flush;
    std::string line;
    if (!std::getline(in, line)) {
      out << "\n";
      return MessageBoxAnswer{request.defaultButton, false};
    }
    std::string word = Lower(Trim(line));
    if (word.empty()) return MessageBoxAnswer{request.defaultButton, false};
    bool check = false;
    const size_t comma = word.find(',');
    if (comma != std::string::npos) {
      // ",check" (or a beginning of it) ticks the check box.
      const std::string rest = Trim(word.substr(comma + 1));
      // The empty rest needs its own test because it too counts as a beginning of "check". For "y,
      // ch" the rest is "ch", which passes, and the word left over is "y".
      if (request.kind != MessageBoxKind::CheckBox || rest.empty() || std::string(kCheckWord).rfind(rest, 0) != 0) {
        out << "'" << Trim(line) << "' is not an answer of this box.\n";
        continue;
      }
      check = true;
      word = Trim(word.substr(0, comma));
    }
    if (const int button = MatchButton(word, request.buttons); button != 0) {
      return MessageBoxAnswer{button, check};
    }
    out << "'" << Trim(line) << "' is not an answer of this box.\n";
  }
}

// What InstallAnswers installs lives as long as the process; the streams
// must too (the standard ones do).
struct Installed {
  // Guards the fields below and is held for a whole dialogue or line, so boxes from several
  // threads do not mix their text. It is not recursive: the callback and the observer must not run
  // nested on one thread.
  std::mutex lock;
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  bool onTerminal = false;  // the callback asks a person on the terminal
};

Installed& TheInstalled() {
  static Installed* installed = new Installed;  // never destroyed: boxes may come late
  return *installed;
}

}  // namespace

std::vector<std::string> ExtractAnswerOptions(std::vector<std::string>* words) {
  static const std::string kOption = "--answer";
  std::vector<std::string> answers;
  std::vector<std::string> rest;
  for (size_t i = 0; i < words->size(); ++i) {
    const std::string& word = (*words)[i];
    if (word == kOption) {
      if (i + 1 >= words->size()) throw UsageError{kOption + " needs a value"};
      // The next word is taken as the value whatever it looks like, even another option;
      // ParseAnswer judges it later. `*words` is replaced only after the loop, so a throw leaves
      // the command line as it was.
      answers.push_back((*words)[++i]);
    } else if (word.rfind(kOption + "=", 0) == 0) {
      answers.push_back(word.substr(kOption.size() + 1));
    } else {
      rest.push_back(word);
    }
  }
  *words = std::move(rest);
  return answers;
}

qvplat::test::MessageBoxAnswer ParseAnswer(const std::string& word) {
  // Unlike the terminal dialogue, a script needs whole words: "Yes, check" is accepted, while "y"
  // and "yes,ch" are refused.
  std::string text = Lower(Trim(word));
  MessageBoxAnswer answer;
  const size_t comma = text.find(',');
  if (comma != std::string::npos) {
    if (Trim(text.substr(comma + 1)) != kCheckWord) {
      throw UsageError{"--answer '" + word + "': only ',check' may follow the button"};
    }
    answer.check = true;
    text = Trim(text.substr(0, comma));
  }
  for (const ButtonWord& b : kButtons) {
    if (text == b.word && b.button != IDCLOSE && b.button != IDHELP) {
      answer.button = b.button;
      return answer;
    }
  }
  throw UsageError{"--answer '" + word +
                   "': not a button (ok, cancel, yes, no, abort, retry, ignore, tryagain, continue)"};
}

std::string ButtonName(int button) {
  for (const ButtonWord& b : kButtons) {
    if (b.button == button) return b.name;
  }
  return "button " + std::to_string(button);
}

std::string DescribeAnswer(const MessageBoxRecord& record) {
  const MessageBoxRequest& r = record.request;
  std::string line = r.kind == MessageBoxKind::CheckBox ? "message box with check box" : "message box";
  line += " \"" + OneLine(r.caption) + "\": \"" + OneLine(r.text) + "\"";
  // The first two cases return at once because no button was chosen; the others go on to the note
  // about the check box.
  switch (record.source) {
    case MessageBoxSource::Refused:
      return line + ": not shown, the call failed";
    case MessageBoxSource::Suppressed:
      return line + ": not shown (\"" + Utf8(r.valueName) + "\" is set under DontShowMeThisDialogAgain), returned " +
             std::to_string(record.result);
    case MessageBoxSource::Script:
      line += ": answered " + ButtonName(record.result) + " (--answer)";
      break;
    case MessageBoxSource::Callback:
      line += ": answered " + ButtonName(record.result);
      break;
    case MessageBoxSource::Default:
      // The answer that was asked for did not fit the box, so the line first names it with the
      // buttons on offer, then the default that was used instead.
      if (record.rejectedAnswer != 0) {
        line += ": " + ButtonName(record.rejectedAnswer) + " is not a button of this box (" +
                ButtonList(r.buttons) + ")";
      }
      line += ": answered " + ButtonName(record.result) + " (default button)";
      break;
  }
  if (record.checked) {
    line += ", \"" + std::string(kCheckText) + "\" ticked";
    if (record.wroteValue) line += " (remembered as \"" + Utf8(r.valueName) + "\")";
  }
  return line;
}

void InstallAnswers(const std::vector<std::string>& words, bool interactive, std::istream& in, std::ostream& out) {
  std::vector<MessageBoxAnswer> script;
  // All words are parsed before any shared state changes, so a UsageError leaves the earlier
  // installation in force.
  for (const std::string& word : words) script.push_back(ParseAnswer(word));

  Installed* installed = &TheInstalled();
  // A single scripted word turns the dialogue off for good: boxes after the end of the script are
  // not asked about on the terminal.
  const bool onTerminal = words.empty() && interactive;
  {
    // The streams are set before the callback and observer that use them are installed, and the
    // lock is released again before those calls.
    std::lock_guard<std::mutex> guard(installed->lock);
    installed->in = &in;
    installed->out = &out;
    installed->onTerminal = onTerminal;
  }
  qvplat::test::ScriptMessageBoxAnswers(std::move(script));
  if (onTerminal) {
    // Captures the pointer to the state that is never destroyed, not the parameters, since the
    // callback outlives this call.
    qvplat::test::SetMessageBoxCallback([installed](const MessageBoxRequest& request) {
      std::lock_guard<std::mutex> guard(installed->lock);
      return AskOnTerminal(request, *installed->in, *installed->out);
    });
  } else {
    // Removes a callback that an earlier installation may have left.
    qvplat::test::SetMessageBoxCallback(nullptr);
  }
  qvplat::test::SetMessageBoxObserver([installed](const MessageBoxRecord& record) {
    std::lock_guard<std::mutex> guard(installed->lock);
    // A person who answered on the terminal saw the box already.
    if (installed->onTerminal && record.source == MessageBoxSource::Callback && record.rejectedAnswer == 0) return;
    *installed->out << DescribeAnswer(record) << "\n" << std::flush;
  });
}

// Replaces the callback, so it has to be called after InstallAnswers, which would overwrite it.
// The observer stays the one InstallAnswers set.
void AnswerEveryQuestion(bool yes) {
  {
    std::lock_guard<std::mutex> guard(TheInstalled().lock);
    // Without this the observer would take the automatic answers for ones given by a person and
    // print no line for them.
    TheInstalled().onTerminal = false;
  }
  qvplat::test::SetMessageBoxCallback([yes](const MessageBoxRequest& request) {
    MessageBoxAnswer answer;
    answer.button = request.defaultButton;
    const bool offersYes = std::find(request.buttons.begin(), request.buttons.end(), IDYES) != request.buttons.end();
    // The wish depends on whether the box has a Yes button. With `yes` false, a Yes/No box gets No
    // and an OK/Cancel box gets Cancel; a box with OK alone has no Cancel and keeps its default.
    const int wanted = offersYes ? (yes ? IDYES : IDNO) : (yes ? IDOK : IDCANCEL);
    if (std::find(request.buttons.begin(), request.buttons.end(), wanted) != request.buttons.end())
      answer.button = wanted;
    return answer;
  });
}

void InstallAnswers(const std::vector<std::string>& words) {
  // With standard input redirected from a file or pipe nobody is asked. The dialogue goes to
  // standard error, which keeps standard output for the command's own results.
  InstallAnswers(words, isatty(STDIN_FILENO) == 1, std::cin, std::cerr);
}

}  // namespace prnhost
