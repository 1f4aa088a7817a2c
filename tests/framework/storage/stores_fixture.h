// Fixture of the storage tests: the sample printer, small descriptions
// compiled from text for the cases the sample does not show, the core
// driver kind put back after each test, and raw access to printer data and
// the printer's per-user key.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwltree.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/storagetypes.h"
#include "framework/storage/userregistry.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/sample_printer.h"

namespace storetest {

class StorageTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    savedKind_ = Qvpf::GetCoreDriverKind();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    CreateDirectoryW(WSTR("C:\\storetest"), nullptr);
  }

  void TearDown() override {
    Qvpf::SetCoreDriverKind(savedKind_);
    descriptions_.clear();
    prntest::SamplePrinterTest::TearDown();
  }

  // `text` compiled as a description file.
  std::unique_ptr<Qvpf::CompiledDescription> CompileText(const std::string& text) {
    const WString path = WSTR("C:\\storetest\\d") + Qvpf::Utf8ToWide(std::to_string(files_++)) + WSTR(".kwl");
    {
      Qvpf::CQvFile file;
      EXPECT_TRUE(file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite));
      file.Write(text.data(), static_cast<DWORD>(text.size()));
    }
    Qvpf::CKwlTree tree(path);
    return Qvpf::CompiledDescription::Compile(tree);
  }

  // A description compiled from `text`, with the given identity hash; kept
  // until the test ends.
  Qvpf::CDeviceDescription_PlugIn_bin* Describe(const std::string& text, DWORD identity = 0) {
    auto description = std::make_unique<Qvpf::CDeviceDescription_PlugIn_bin>(CompileText(text));
    description->SetIdentityHash(identity);
    descriptions_.push_back(std::move(description));
    return descriptions_.back().get();
  }

  // The feature names of records, in order.
  static std::vector<std::string> Names(Qvpf::CDeviceDescription_PlugIn* description,
                                        const std::vector<Qvpf::FeatureLayoutRecord>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) {
      const char* name = description->GetValueAt(record.featureNode);
      names.push_back(name ? name : "?");
    }
    return names;
  }

  // A value under "PrinterDriverData[\sub-key]": its type and bytes.
  static bool RawValue(HANDLE printer, const WString& subKey, const WString& name, DWORD* type,
                       std::vector<BYTE>* data) {
    const WString key = subKey.empty() ? WSTR("PrinterDriverData") : WSTR("PrinterDriverData\\") + subKey;
    DWORD needed = 0;
    DWORD rc = GetPrinterDataExW(printer, key.c_str(), name.c_str(), type, nullptr, 0, &needed);
    if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) return false;
    data->assign(needed, 0);
    return GetPrinterDataExW(printer, key.c_str(), name.c_str(), type, data->data(), needed, &needed) ==
           ERROR_SUCCESS;
  }

  static DWORD PutRaw(HANDLE printer, const WString& name, DWORD type, const std::vector<BYTE>& data) {
    return SetPrinterDataExW(printer, WSTR("PrinterDriverData"), name.c_str(), type, const_cast<LPBYTE>(data.data()),
                             static_cast<DWORD>(data.size()));
  }

  static std::vector<BYTE> RecordBytes(const std::vector<Qvpf::FeatureLayoutRecord>& records) {
    const BYTE* p = reinterpret_cast<const BYTE*>(records.data());
    return std::vector<BYTE>(p, p + records.size() * sizeof(Qvpf::FeatureLayoutRecord));
  }

  // A REG_SZ value under the printer's per-user key (sub-key may be empty).
  bool UserValue(const WString& subKey, const WString& name, WString& value) {
    return Qvpf::ReadPrinterUserString(Printer(), subKey, name, value);
  }

  // A REG_SZ printer data value.
  bool PrinterValue(const WString& subKey, const WString& name, WString& value) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!RawValue(Printer(), subKey, name, &type, &data) || type != REG_SZ) return false;
    value.assign(data.size() / 2, WCH('\0'));
    for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<WCHAR>(data[2 * i] | data[2 * i + 1] << 8);
    while (!value.empty() && value.back() == WCH('\0')) value.pop_back();
    return true;
  }

 private:
  int32_t savedKind_ = Qvpf::kCoreNone;
  int files_ = 0;
  std::vector<std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin>> descriptions_;
};

}  // namespace storetest
