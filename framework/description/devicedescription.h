// The interface through which the rest of the system reads a device
// description (by node handle, keyword and value), and its implementation
// over one compiled description. One instance exists per process (the
// loader, kwlsingleton.h) and is shared by the device models, the
// constraint engine, the layout and the resource handler.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/util/critsec.h"
#include "framework/util/namehash.h"
#include "platform/win32.h"

namespace Qvpf {

// The handle of one node: a reserved pointer-size field (always null) and
// the node index; index 0 means no node. Where an operation takes a handle
// pointer, null stands for the root (its list is the top-level list).
struct NodeHandle {
  void* reserved = nullptr;
  DWORD index = 0;
};
static_assert(sizeof(NodeHandle) == 16);

class CDeviceDescription_PlugIn {
 public:
  CDeviceDescription_PlugIn() = default;
  CDeviceDescription_PlugIn(const CDeviceDescription_PlugIn&) = delete;
  CDeviceDescription_PlugIn& operator=(const CDeviceDescription_PlugIn&) = delete;
  virtual ~CDeviceDescription_PlugIn() = default;

  // Every node of the node's list with the keyword, as handles, appended.
  virtual HRESULT FindNodes(const NodeHandle* node, const char* keyword, std::vector<NodeHandle>& nodes);
  // The value of every node of the list whose keyword matches (equal, or
  // with `prefix`, beginning with the given text), appended.
  virtual HRESULT GetValueStrings(const NodeHandle* node, std::vector<std::string>& values, const char* keyword,
                                  bool prefix) = 0;
  // The same as a null-terminated array of value texts owned by the
  // description (cached per list, keyword and prefix flag); never freed by
  // the caller.
  virtual HRESULT GetValueArray(const NodeHandle* node, const char*** values, DWORD* count, const char* keyword,
                                bool prefix) = 0;
  virtual HRESULT FindNode(const NodeHandle* node, NodeHandle* found, const char* keyword, const char* value) = 0;
  virtual HRESULT FindNthNode(const NodeHandle* node, NodeHandle* found, const char* keyword, DWORD n) = 0;
  virtual const char* GetValueAt(DWORD index);
  virtual const char* GetNodeValue(const NodeHandle* node);
  virtual HRESULT GetNodeValueAndSize(const NodeHandle* node, const char** value, DWORD* size) = 0;
  virtual HRESULT GetNthValue(const NodeHandle* node, const char** value, DWORD* size, const char* keyword,
                              DWORD n) = 0;
  // Splits a value list at '(', ',' and ')'; false for a null text.
  virtual bool SplitValueList(const char* text, std::vector<std::string>& items);
  virtual void SetIdentityHash(DWORD hash) { m_identityHash = hash; }
  virtual DWORD GetIdentityHash() { return m_identityHash; }
  // Keeps the path up to and including its last '\' (unchanged without one).
  virtual void SetBaseDirectory(const WString& path);
  virtual WString GetBaseDirectory() { return m_baseDirectory; }

 protected:
  WString m_baseDirectory;
  DWORD m_identityHash = 0;
};

class CDeviceDescription_PlugIn_bin : public CDeviceDescription_PlugIn {
 public:
  // Takes ownership of the compiled record.
  explicit CDeviceDescription_PlugIn_bin(std::unique_ptr<CompiledDescription> compiled);
  ~CDeviceDescription_PlugIn_bin() override;

  HRESULT FindNodes(const NodeHandle* node, const char* keyword, std::vector<NodeHandle>& nodes) override;
  HRESULT GetValueStrings(const NodeHandle* node, std::vector<std::string>& values, const char* keyword,
                          bool prefix) override;
  HRESULT GetValueArray(const NodeHandle* node, const char*** values, DWORD* count, const char* keyword,
                        bool prefix) override;
  HRESULT FindNode(const NodeHandle* node, NodeHandle* found, const char* keyword, const char* value) override;
  HRESULT FindNthNode(const NodeHandle* node, NodeHandle* found, const char* keyword, DWORD n) override;
  const char* GetValueAt(DWORD index) override;
  const char* GetNodeValue(const NodeHandle* node) override;
  HRESULT GetNodeValueAndSize(const NodeHandle* node, const char** value, DWORD* size) override;
  HRESULT GetNthValue(const NodeHandle* node, const char** value, DWORD* size, const char* keyword,
                      DWORD n) override;

  // Counts the matching nodes of the list; with `values`, allocates
  // count + 1 pointers (the last null) that the caller owns (delete[]).
  virtual DWORD BuildValueArray(const NodeHandle* node, const char*** values, const char* keyword, bool prefix);
  virtual bool GetRootNode(NodeHandle* node);
  // The first node of the node's child list; a null node gives the root's.
  virtual bool GetFirstChild(const NodeHandle* node, NodeHandle* child);

  const CompiledDescription& Compiled() const { return *m_compiled; }

 private:
  // The first node index of the node's list, 0 when it has none.
  DWORD ListOf(const NodeHandle* node) const;
  bool KeywordMatches(DWORD index, const char* keyword, uint16_t hash, size_t length, bool prefix) const;
  const char* ValueText(DWORD index) const;

  struct CachedArray {
    std::unique_ptr<const char*[]> values;
    DWORD count = 0;
  };

  std::unique_ptr<CompiledDescription> m_compiled;
  // GetValueArray's answers by list, form of match and keyword (the key made
  // in m_arrayKey, whose buffer each look-up reuses), empty answers too: a
  // layout asks for attributes its nodes lack at every refresh. This map and
  // the feature index are looked up by the caller's C string without a copy.
  std::unordered_map<std::string, CachedArray, NameHash, std::equal_to<>> m_valueArrays;
  std::string m_arrayKey;
  std::unordered_map<std::string, DWORD, NameHash, std::equal_to<>> m_featureIndex;
  bool m_featureIndexBuilt = false;
  // FindNode's index of each list it searched (by the list's first node):
  // (keyword hash << 16 | value hash, node) pairs in that order, so equal
  // hashes keep the list's order and the first node that matches is the one
  // a walk of the list finds. The compiled record never changes, so an
  // index stays right for the description's life; at most one entry a node.
  const std::vector<std::pair<uint32_t, DWORD>>& ListIndex(DWORD first);
  std::unordered_map<DWORD, std::vector<std::pair<uint32_t, DWORD>>> m_listIndex;
  // FindNthNode's index of each list it searched: (keyword hash, node)
  // pairs in that order, kept as the list index is.
  const std::vector<std::pair<uint16_t, DWORD>>& KeywordIndex(DWORD first);
  std::unordered_map<DWORD, std::vector<std::pair<uint16_t, DWORD>>> m_keywordIndex;
  CCriticalSection2 m_lock;
};

}  // namespace Qvpf
