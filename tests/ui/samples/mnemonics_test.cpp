// The sample models' dialog templates: within one template no two labels
// or buttons underline the same letter, so Alt with that letter reaches one
// control only.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/platform_fixture.h"

namespace {

// The letter a control text underlines ("&&" is a plain ampersand), or 0.
char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// The first quoted text of a template line, empty when there is none.
std::string QuotedText(const std::string& line) {
  const size_t open = line.find('"');
  if (open == std::string::npos) return {};
  std::string text;
  for (size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        text += '"';
        ++i;
        continue;
      }
      break;
    }
    text += line[i];
  }
  return text;
}

TEST(SampleTemplateMnemonics, NoTwoControlsOfATemplateUnderlineTheSameLetter) {
  size_t templates = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prntest::SourceRoot() + "/samples")) {
    if (entry.path().extension() != ".rc") continue;
    std::ifstream in(entry.path());
    std::string line, dialog;
    std::map<char, std::string> used;
    while (std::getline(in, line)) {
      if (line.find(" DIALOGEX ") != std::string::npos || line.find(" DIALOG ") != std::string::npos) {
        dialog = line.substr(0, line.find(' '));
        used.clear();
        ++templates;
        continue;
      }
      if (dialog.empty() || line.find("CAPTION") != std::string::npos) continue;
      const std::string text = QuotedText(line);
      const char letter = MnemonicOf(text);
      if (letter == 0) continue;
      const auto [at, fresh] = used.emplace(letter, text);
      EXPECT_TRUE(fresh) << entry.path().filename().string() << " " << dialog << ": \"" << text << "\" and \""
                         << at->second << "\" both underline " << letter;
    }
  }
  EXPECT_GT(templates, 10u);
}

}  // namespace
