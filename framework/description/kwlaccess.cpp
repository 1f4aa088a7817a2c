/*
 * Forwards each query to the wrapped description and copies the answer into the caller's strings
 * and containers, so no text handed out points into the description's own storage. The list
 * queries go through GetValueArray; the two node collectors first fetch the values, then look each
 * one up with FindNode. Without a description, queries fail before any call, and a result code
 * other than S_OK counts as failure, even another success code.
 */
#include "framework/description/kwlaccess.h"

namespace Qvpf {

bool CKWLAccess::GetValueStrings(const NodeHandle* node, const std::string& keyword, std::vector<std::string>& values,
                                 bool prefix) {
  if (m_description == nullptr) return false;
  const char** array = nullptr;
  DWORD count = 0;
  if (m_description->GetValueArray(node, &array, &count, keyword.c_str(), prefix) != S_OK) return false;
  // Appends without clearing, so values from earlier calls stay. A null array or entry ends the
  // loop, whatever the count says.
  for (DWORD i = 0; i < count && array && array[i]; ++i) values.emplace_back(array[i]);
  return true;
}

bool CKWLAccess::GetValueStringList(const NodeHandle* node, const std::string& keyword, std::list<std::string>& values,
                                    bool prefix) {
  if (m_description == nullptr) return false;
  const char** array = nullptr;
  DWORD count = 0;
  if (m_description->GetValueArray(node, &array, &count, keyword.c_str(), prefix) != S_OK) return false;
  for (DWORD i = 0; i < count && array && array[i]; ++i) values.emplace_back(array[i]);
  return true;
}

bool CKWLAccess::GetFirstValueString(const NodeHandle* node, const std::string& keyword, std::string& value) {
  if (m_description == nullptr) return false;
  const char** array = nullptr;
  DWORD count = 0;
  if (m_description->GetValueArray(node, &array, &count, keyword.c_str(), false) != S_OK) return false;
  // On every false return the caller's string keeps its old text.
  if (count == 0 || array == nullptr || array[0] == nullptr) return false;
  value = array[0];
  return true;
}

int CKWLAccess::FindNodes(const NodeHandle* node, const std::string& keyword, std::vector<NodeHandle>& nodes) {
  std::vector<std::string> values;
  GetValueStrings(node, keyword, values, false);
  for (const auto& value : values) {
    NodeHandle handle;
    // The result is ignored, so a failed look-up still adds a handle and the handles stay in step
    // with the values. For the values A, B, A, the last handle is that of the first A again.
    FindNode(node, keyword, value, handle);
    nodes.push_back(handle);
  }
  // Counts this call's values, not the vector's size: with two handles already present and three
  // values found, it returns 3.
  return static_cast<int>(values.size());
}

int CKWLAccess::FindNodesByValues(const NodeHandle* node, const std::string& keyword, std::list<NodeHandle>& nodes) {
  std::list<std::string> values;
  GetValueStringList(node, keyword, values, false);
  for (const auto& value : values) {
    NodeHandle handle;
    FindNode(node, keyword, value, handle);
    nodes.push_back(handle);
  }
  return static_cast<int>(values.size());
}

bool CKWLAccess::FindNode(const NodeHandle* node, const std::string& keyword, const std::string& value,
                          NodeHandle& found) {
  if (m_description == nullptr) return false;
  return m_description->FindNode(node, &found, keyword.c_str(), value.c_str()) == S_OK;
}

bool CKWLAccess::FindNthNode(const NodeHandle* node, const std::string& keyword, int n, NodeHandle& found) {
  // Negative numbers are refused before the cast, which would turn -1 into 4294967295.
  if (m_description == nullptr || n < 0) return false;
  return m_description->FindNthNode(node, &found, keyword.c_str(), static_cast<DWORD>(n)) == S_OK;
}

bool CKWLAccess::GetNodeValue(const NodeHandle* node, std::string& value) {
  // A null node is refused here, whereas the keyword queries pass it on as the root.
  if (m_description == nullptr || node == nullptr) return false;
  const char* text = nullptr;
  DWORD size = 0;
  if (m_description->GetNodeValueAndSize(node, &text, &size) != S_OK || text == nullptr) return false;
  value = text;
  return true;
}

bool CKWLAccess::GetNthValue(const NodeHandle* node, const std::string& keyword, int n, std::string& value) {
  if (m_description == nullptr || n < 0) return false;
  const char* text = nullptr;
  DWORD size = 0;
  if (m_description->GetNthValue(node, &text, &size, keyword.c_str(), static_cast<DWORD>(n)) != S_OK ||
      text == nullptr)
    return false;
  value = text;
  return true;
}

}  // namespace Qvpf
