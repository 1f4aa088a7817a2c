// The accessor of one value list of the device description: bound to the
// node of one entry, it reads the values of that entry's children by
// keyword, as narrow texts or as the resource strings their "RESDLL."
// references name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/description/resourcehandler.h"
#include "platform/win32.h"

namespace Qvpf {

class CDDAttribute {
 public:
  CDDAttribute() = default;
  CDDAttribute(const CDDAttribute&) = delete;
  CDDAttribute& operator=(const CDDAttribute&) = delete;
  virtual ~CDDAttribute() = default;

  // Binds the accessor to a node of the description and makes its resource
  // handler (a handler made by an earlier binding is deleted).
  void Parse(CDeviceDescription_PlugIn* description, const NodeHandle& node);
  bool IsBound() const { return m_description != nullptr; }
  const NodeHandle& Node() const { return m_node; }
  CDeviceDescription_PlugIn* Description() const { return m_description; }

  // Binds `other` to the first entry of the keyword under this node.
  // E_FAIL for a null keyword or output or an unbound accessor; the
  // description's code when the entry is missing.
  virtual HRESULT ReadList(const char* keyword, CDDAttribute* other);
  // The value of the keyword's first entry under the node.
  virtual HRESULT GetValue(const char* keyword, std::string& value);
  // GetWideValues converted to UTF-8, appended.
  virtual HRESULT GetValueStrings(const char* keyword, std::vector<std::string>& values);
  // For every value of the keyword under the node, in order: the resource
  // string of a "RESDLL." reference, appended; values that are no
  // reference, and strings that cannot be loaded, are skipped.
  virtual HRESULT GetWideValues(const char* keyword, std::vector<WString>& values);

 private:
  CDeviceDescription_PlugIn* m_description = nullptr;
  NodeHandle m_node;
  std::unique_ptr<CResourceHandler> m_resources;
};

// "RESDLL.<option>.<id>" anywhere in `text`: the first "*Name:" of that
// option of the description's "RESDLL" feature (UTF-16; empty when the
// option has none) and the id. False without "RESDLL.", without the second
// ".", when the feature or option is missing, or when the id part is not a
// decimal number (digits only, fitting 32 bits).
bool ParseResourceReferenceText(CDeviceDescription_PlugIn* description, const char* text, WString& dllList,
                                UINT* id);

}  // namespace Qvpf
