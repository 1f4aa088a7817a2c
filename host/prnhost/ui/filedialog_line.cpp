/*
 * Turns the platform's records of shown file, colour and font dialogs into one text line each. The
 * three kinds come in separate lists, so every line is first paired with its record's order
 * number, then all are sorted together and the number is dropped. Nothing is kept between calls:
 * each call reads the lists afresh.
 */
#include "host/prnhost/ui/filedialog_line.h"

#include <algorithm>
#include <cstdio>

#include "framework/util/strutil.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

std::string DialogText(const std::u16string& text) { return "\"" + Printable(Qvpf::WideToUtf8(text)) + "\""; }

std::string Hex8(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// A COLORREF holds red in its lowest byte, so red 255, green 128, blue 0 prints as 0x0080ff. The
// mask drops the top byte and so keeps the text to six digits.
std::string Colour(COLORREF value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06x", static_cast<unsigned>(value & 0xFFFFFF));
  return text;
}

// std::to_string promotes the BYTE to int, so italic prints as a number; appended directly it
// would become a raw character.
std::string FontText(const std::u16string& face, LONG height, LONG weight, BYTE italic) {
  return "face " + DialogText(face) + " height " + std::to_string(height) + " weight " + std::to_string(weight) +
         " italic " + std::to_string(italic);
}

}  // namespace

std::string FileDialogLine(const qvplat::test::FileDialogRecord& dialog) {
  std::string line = std::string("file dialog: ") + (dialog.save ? "save" : "open") + (dialog.item ? " item" : " classic");
  line += " title " + DialogText(dialog.title);
  for (const auto& [name, pattern] : dialog.filters) line += " filter " + DialogText(name) + " " + DialogText(pattern);
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%08X", static_cast<unsigned>(dialog.flags));
  line += " folder " + DialogText(dialog.folder) + " name " + DialogText(dialog.name) + " flags " + flags + " ok-label " +
          DialogText(dialog.okLabel) + " -> " + (dialog.chosen ? DialogText(dialog.path) : std::string("cancel"));
  return line;
}

std::string ColorDialogLine(const qvplat::test::ColorDialogRecord& dialog) {
  std::string custom;
  // The comma goes before each colour but the first, so the list has no trailing comma.
  for (const COLORREF colour : dialog.custom) custom += (custom.empty() ? "" : ",") + Colour(colour);
  return "colour dialog: flags " + Hex8(dialog.flags) + " initial " + Colour(dialog.initial) + " custom " + custom +
         ": " + (dialog.chosen ? "chose " + Colour(dialog.color) : std::string("cancelled"));
}

std::string FontDialogLine(const qvplat::test::FontDialogRecord& dialog) {
  return "font dialog: flags " + Hex8(dialog.flags) + " " +
         FontText(dialog.face, dialog.height, dialog.weight, dialog.italic) + " sizes " +
         std::to_string(dialog.sizeMin) + ".." + std::to_string(dialog.sizeMax) + ": " +
         (dialog.chosen ? "chose " + FontText(dialog.chosenFace, dialog.chosenHeight, dialog.chosenWeight,
                                               dialog.chosenItalic)
                        : std::string("cancelled"));
}

// File, colour and font records with orders 2, 0 and 1 come out as colour, font, file. Each line
// carries its endingsBefore through the sort.
std::vector<CommonDialogLine> CommonDialogLines() {
  std::vector<std::pair<size_t, CommonDialogLine>> ordered;
  for (const auto& dialog : qvplat::test::FileDialogs())
    ordered.push_back({dialog.order, {dialog.endingsBefore, FileDialogLine(dialog)}});
  for (const auto& dialog : qvplat::test::ColorDialogs())
    ordered.push_back({dialog.order, {dialog.endingsBefore, ColorDialogLine(dialog)}});
  for (const auto& dialog : qvplat::test::FontDialogs())
    ordered.push_back({dialog.order, {dialog.endingsBefore, FontDialogLine(dialog)}});
  // Compares the order number alone, since CommonDialogLine has no ordering of its own; equal
  // numbers would keep the gathering order of file, colour, font.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CommonDialogLine> lines;
  for (auto& [order, line] : ordered) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> FileDialogLines() {
  std::vector<std::string> lines;
  // The returned vector lives until the loop ends, so the references into it stay valid.
  for (const CommonDialogLine& line : CommonDialogLines()) lines.push_back(line.text);
  return lines;
}

}  // namespace prnhost
