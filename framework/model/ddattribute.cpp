/*
 * Reads values below one node of the device description and resolves those that refer to resource
 * strings. Parse must bind an accessor first; until then the reading methods return E_FAIL.
 * ReadList steps down by binding a second accessor to a child entry, and GetValueStrings builds on
 * GetWideValues, which uses ParseResourceReferenceText to find the module list and id of each
 * string.
 */
#include "framework/model/ddattribute.h"

#include <cstring>

#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

constexpr char kResDllPrefix[] = "RESDLL.";

// The id part of a reference: decimal digits only, at least one, within 32
// bits. Anything else (blanks, a sign, trailing text) is no reference.
bool ParseResourceId(const char* text, UINT* id) {
  if (text == nullptr || *text == '\0') return false;
  DWORD value = 0;
  // Parsing goes into a local so that a rejected text leaves the caller's id untouched.
  if (!ParseUnsigned(text, value)) return false;
  *id = value;
  return true;
}

}  // namespace

bool ParseResourceReferenceText(CDeviceDescription_PlugIn* description, const char* text, WString& dllList,
                                UINT* id) {
  if (description == nullptr || text == nullptr || id == nullptr) return false;
  const char* start = std::strstr(text, kResDllPrefix);
  if (start == nullptr) return false;
  // sizeof counts the terminating zero, so 8 - 1 skips the 7 characters of the prefix.
  // "RESDLL.Main.120" then splits into option "Main" and id 120.
  start += sizeof(kResDllPrefix) - 1;
  const char* dot = std::strchr(start, '.');
  if (dot == nullptr) return false;
  const std::string option(start, dot);
  UINT parsed = 0;
  if (!ParseResourceId(dot + 1, &parsed)) return false;

  NodeHandle feature;
  if (description->FindNode(nullptr, &feature, "*Feature:", "RESDLL") != S_OK) return false;
  NodeHandle optionNode;
  if (description->FindNode(&feature, &optionNode, "*Option:", option.c_str()) != S_OK) return false;
  WString list;
  const char* name = nullptr;
  DWORD size = 0;
  // A missing name is not a failure: the reference still resolves, with an empty list.
  if (description->GetNthValue(&optionNode, &name, &size, "*Name:", 0) == S_OK && name != nullptr)
    list = Utf8ToWide(name);
  // Both outputs are written only here, after every check has passed, so a false result leaves
  // them unchanged.
  dllList = std::move(list);
  *id = parsed;
  return true;
}

void CDDAttribute::Parse(CDeviceDescription_PlugIn* description, const NodeHandle& node) {
  m_description = description;
  m_node = node;
  m_resources.reset();
  // A null description leaves the accessor unbound and without a handler.
  if (description != nullptr) m_resources = std::make_unique<CResourceHandler>(description->GetBaseDirectory());
}

HRESULT CDDAttribute::ReadList(const char* keyword, CDDAttribute* other) {
  if (keyword == nullptr || other == nullptr || m_description == nullptr) return E_FAIL;
  NodeHandle found;
  const HRESULT hr = m_description->FindNthNode(&m_node, &found, keyword, 0);
  if (hr != S_OK) return hr;
  // The other accessor gets its own resource handler and shares the description pointer, which
  // neither of them deletes.
  other->Parse(m_description, found);
  return S_OK;
}

HRESULT CDDAttribute::GetValue(const char* keyword, std::string& value) {
  if (keyword == nullptr || m_description == nullptr) return E_FAIL;
  const char* text = nullptr;
  DWORD size = 0;
  const HRESULT hr = m_description->GetNthValue(&m_node, &text, &size, keyword, 0);
  if (hr != S_OK) return hr;
  if (text == nullptr) return E_FAIL;
  value = text;
  return S_OK;
}

HRESULT CDDAttribute::GetWideValues(const char* keyword, std::vector<WString>& values) {
  if (keyword == nullptr || m_description == nullptr) return E_FAIL;
  const char** texts = nullptr;
  DWORD count = 0;
  const HRESULT hr = m_description->GetValueArray(&m_node, &texts, &count, keyword, false);
  if (hr != S_OK) return hr;
  for (DWORD i = 0; texts != nullptr && i < count; ++i) {
    WString dllList;
    UINT id = 0;
    // A skipped value leaves no gap, so positions in the result need not match those in the
    // description, and S_OK can come with nothing appended.
    if (!ParseResourceReferenceText(m_description, texts[i], dllList, &id)) continue;
    WString text;
    if (m_resources && m_resources->LoadResourceString(dllList, id, text)) values.push_back(std::move(text));
  }
  return S_OK;
}

HRESULT CDDAttribute::GetValueStrings(const char* keyword, std::vector<std::string>& values) {
  std::vector<WString> wide;
  const HRESULT hr = GetWideValues(keyword, wide);
  // The strings are collected in a local list first, so on failure the caller's vector is
  // unchanged.
  if (hr != S_OK) return hr;
  for (const auto& text : wide) values.push_back(WideToUtf8(text));
  return S_OK;
}

}  // namespace Qvpf
