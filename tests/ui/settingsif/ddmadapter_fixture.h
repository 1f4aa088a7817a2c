// The adapter tests over small descriptions: description texts of
// printer-data features, so that a write on the devmode of a call lands in
// the manager's current settings, where the test reads it; and
// DdmAdapterTest, a settings manager over such a description with the
// reads and writes the tests make through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/settingsif/settingsif_fixture.h"

namespace ddmtest {

// A pick-one feature with its options; the first is the default unless
// `current` names another. An option written "Name=code" carries the code
// as its "*DdmMap:".
inline std::string Feature(const std::string& name, const std::vector<std::string>& options,
                           const std::string& current = "") {
  const std::string first = options.front().substr(0, options.front().find('='));
  std::string text = "*Feature: " + name + "\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n"
                     " *DataType: BYTE\n *DefaultOption: " + (current.empty() ? first : current) + "\n";
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    text += " *Option: " + option.substr(0, equals) + "\n {\n";
    if (equals != std::string::npos) text += "  *DdmMap: " + option.substr(equals + 1) + "\n";
    text += " }\n";
  }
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

class DdmAdapterTest : public DdmTextTest {
 protected:
  // By identifier, on the public DEVMODE.
  HRESULT Set(WORD id, int32_t value) { return manager_->SetDdmInt(PublicDevmode(), sizeof(DEVMODEW), id, value); }
  HRESULT Get(WORD id, int32_t* value) { return manager_->GetDdmInt(PublicDevmode(), sizeof(DEVMODEW), id, value); }
  // The value read, or -999 when the read fails.
  int32_t Read(WORD id) {
    int32_t value = -999;
    return Get(id, &value) == S_OK ? value : -999;
  }
  std::vector<int32_t> Values(WORD id) {
    std::vector<int32_t> values;
    EXPECT_TRUE(manager_->EnumDdmValues(id, values)) << id;
    return values;
  }
  // The feature's option, set and read directly.
  void Choose(const char* feature, const char* option) {
    ASSERT_EQ(manager_->SetOptionString(feature, option), S_OK) << feature << " " << option;
  }
  std::string Current(const char* feature) { return Option(*manager_, feature); }
  // A text identifier read as an application reads it (ANSI, in a buffer
  // of the field's capacity), or "<fails>".
  std::string Text(WORD id) {
    std::vector<char> buffer(256, '\0');
    DWORD length = static_cast<DWORD>(buffer.size());
    if (manager_->GetDdmTextA(PublicDevmode(), sizeof(DEVMODEW), id, buffer.data(), &length) != S_OK)
      return "<fails>";
    return buffer.data();
  }
  HRESULT SetText(WORD id, const std::string& text) {
    return manager_->SetDdmTextA(PublicDevmode(), sizeof(DEVMODEW), id, text.c_str(),
                                 static_cast<DWORD>(text.size() + 1));
  }

  std::unique_ptr<TestDdmManager> manager_;
};

}  // namespace ddmtest
