// How the host tool answers the message boxes of the plug-ins: from its
// --answer options, else by asking on the terminal, else with each box's
// default button; every answer not given on the terminal is told on a line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/winuser.h"

namespace prnhost {

// Takes every "--answer WORD" and "--answer=WORD" out of a command line and
// returns the words in their order; the other words stay as they were.
// Throws UsageError for a trailing "--answer" without a word.
std::vector<std::string> ExtractAnswerOptions(std::vector<std::string>* words);

// One --answer word: a button (ok, cancel, yes, no, abort, retry, ignore,
// tryagain, continue; any case), optionally followed by ",check" to tick the
// "Don't show this message again" box. Throws UsageError for anything else.
qvplat::test::MessageBoxAnswer ParseAnswer(const std::string& word);

// The name of a button as the box shows it ("OK", "Try Again").
std::string ButtonName(int button);

// The line that tells how a box was answered (without a line feed).
std::string DescribeAnswer(const qvplat::test::MessageBoxRecord& record);

// Installs the answers for the rest of the process. `words` are the values
// of the --answer options in order (see ExtractAnswerOptions); each answers
// one box. With no words and `interactive`, each box is shown on `out` and
// its answer read from `in` (an empty line or the end of the input takes the
// default button). Each box answered otherwise gets a line on `out`.
// Throws UsageError for a word ParseAnswer refuses; nothing is installed then.
void InstallAnswers(const std::vector<std::string>& words, bool interactive, std::istream& in, std::ostream& out);
// The same with standard input, interactive when it is a terminal, and
// standard error for what is shown and told.
void InstallAnswers(const std::vector<std::string>& words);
// Answers every box that the --answer options leave: a question with Yes
// (yes) or No, any other box with OK (yes) or Cancel where it has one, else
// its default button. Each box gets its line on the output.
void AnswerEveryQuestion(bool yes);

}  // namespace prnhost
