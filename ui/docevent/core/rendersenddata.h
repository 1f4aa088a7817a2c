// The builder of the render-data blob that the document events hand to the
// rendering plug-in: typed records, each padded to a multiple of four,
// between a header and an end record.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class CRenderSendData {
 public:
  CRenderSendData() = default;
  virtual ~CRenderSendData() = default;
  CRenderSendData(const CRenderSendData&) = delete;
  CRenderSendData& operator=(const CRenderSendData&) = delete;

  // Copies a record in; the size, 0 (nothing added) for an empty record.
  virtual UINT AddRecord(DWORD type, DWORD size, const void* data);
  // The blob (built once until another record is added): its size, 0 when
  // there is no record or an output pointer is null.
  virtual UINT GetBlob(DWORD* size, const BYTE** data);

 private:
  struct Record {
    DWORD type;
    DWORD size;
    std::vector<BYTE> block;
  };
  std::vector<Record> records_;
  DWORD payload_ = 0;
  std::vector<BYTE> blob_;
  bool dirty_ = false;
};

}  // namespace Qvpf
