// The adapter tests over small descriptions: description texts of
// printer-data features, so that a write on the devmode of a call lands in
// the manager's current settings, where the test (a DdmAdapterTest) reads
// it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/settingsif/settingsif_fixture.h"

namespace ddmtest {

// A pick-one feature with its options; the first is the default unless
// `current` names another.
inline std::string Feature(const std::string& name, const std::vector<std::string>& options,
                           const std::string& current = "") {
  std::string text = "*Feature: " + name + "\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n"
                     " *DataType: BYTE\n *DefaultOption: " + (current.empty() ? options.front() : current) + "\n";
  for (const std::string& option : options) text += " *Option: " + option + "\n {\n }\n";
  return text + "}\n";
}

// A text feature (its options are free text) with its current text.
inline std::string TextFeature(const std::string& name, const std::string& value, int characters = 16,
                               const std::string& extra = "") {
  return "*Feature: " + name + "\n{\n *OEMDataType: PRINTERDATA\n *InputType: String\n *DataType: STR(" +
         std::to_string(characters) + ")\n" + extra + " *DefaultOption: \"" + value + "\"\n}\n";
}

// A feature the description maps to identifier `id` as an integer.
inline std::string IntegerId(const std::string& name, int id, int value) {
  return "*Feature: " + name + "\n{\n *OEMDataType: PRINTERDATA\n *DdmMap: " + std::to_string(id) +
         "\n *InputType: Integer\n *DataType: DWORD\n *MinValue: -9999\n *MaxValue: 9999\n *DefaultOption: " +
         std::to_string(value) + "\n}\n";
}

// A feature the description maps to identifier `id` as a text of 32
// characters.
inline std::string TextId(const std::string& name, int id, const std::string& value) {
  return "*Feature: " + name + "\n{\n *OEMDataType: PRINTERDATA\n *DdmMap: " + std::to_string(id) +
         "\n *InputType: Text\n *DataType: STR(32)\n *DefaultOption: \"" + value + "\"\n}\n";
}

}  // namespace ddmtest
