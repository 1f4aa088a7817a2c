// What the special-pages benchmarks share: a data manager that answers the
// stored value and the codes of the list's option families, and the value of
// a full list.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "ui/spmodel/splistview.h"

namespace benchsupport {

class SpecialPagesDataMgr : public Qvpf::CDataMgr {
 public:
  std::vector<BYTE> value;

  // As the store answers: without a buffer, the value's size (what the
  // readers ask first), else the bytes when they fit.
  HRESULT GetValue(const std::string&, BYTE* buffer, DWORD* size) override {
    if (size == nullptr) return E_FAIL;
    if (buffer == nullptr) {
      *size = static_cast<DWORD>(value.size());
      return S_OK;
    }
    if (*size < value.size()) return E_FAIL;
    std::memcpy(buffer, value.data(), value.size());
    *size = static_cast<DWORD>(value.size());
    return S_OK;
  }
  HRESULT GetOptionNames(const std::string&, std::vector<std::string>& names, DWORD) override {
    names = {"A", "B"};
    return S_OK;
  }
  HRESULT GetOptionAttributeList(const std::string&, const std::string& option, const std::string&,
                                 std::vector<std::string>& values) override {
    values = {option == "A" ? "1" : "2"};
    return S_OK;
  }
  HRESULT SetOptionString(const std::string&, const std::string&) override { return S_OK; }
};

// The full list's value: two covers, 250 inserts and 250 exceptions.
inline std::vector<BYTE> FullSpecialPagesValue() {
  std::vector<BYTE> value(Qvpf::kSpecialPagesValueSize, 0);
  value[0] = 246;
  value[1] = 1;
  size_t at = 4;
  auto record = [&](std::initializer_list<BYTE> bytes) {
    std::copy(bytes.begin(), bytes.end(), value.begin() + static_cast<ptrdiff_t>(at));
    at += bytes.size();
  };
  record({1, 14, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0});
  for (int i = 0; i < 250; ++i) record({3, 17, 2, 1, 0, 1, 1, 1, 1, 1, 0, static_cast<BYTE>(i + 1), 0, 0, 0, 0, 0});
  for (int i = 0; i < 250; ++i)
    record({4, 16, 1, 0, 1, 1, 1, 1, static_cast<BYTE>(i + 1), 0, static_cast<BYTE>(i + 1), 0, 0, 0, 0, 0});
  record({2, 14, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0});
  return value;
}

}  // namespace benchsupport
