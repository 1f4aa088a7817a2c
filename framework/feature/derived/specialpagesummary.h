// "SpecialPagesSummary": the binary list of covers, inserts and exceptions.
// Its default is a block of zero bytes of the size its "*DataType:" entry
// declares (the second item of the value, as in "BYTE(8283)"); a missing,
// unreadable, zero or unreasonably large size gives the standard size.
#pragma once

#include <memory>

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_SpecialPageSummary : public CFeature_PlugIn {
 public:
  // The size of the list's stored form that the readers and writers use.
  static constexpr DWORD kStandardSize = 8283;
  // Declared sizes above this are taken for a mistake of the description.
  static constexpr DWORD kLargestSize = 1024 * 1024;

  CFeature_SpecialPageSummary(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                              const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_SpecialPageSummary() override;

  // "DefaultOption": the zero block and its size; S_OK. The type output is
  // left as it was.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

  DWORD BlockSize() const { return m_blockSize; }

 private:
  DWORD ReadDeclaredSize();

  DWORD m_blockSize = kStandardSize;
  std::unique_ptr<BYTE[]> m_block;
};

}  // namespace Qvpf
