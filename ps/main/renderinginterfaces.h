// The plug-in's private interfaces: the rendering system as the rendering
// functions reach it, and the function container as the PDEV holds it.
#pragma once

#include "platform/prcomoem.h"
#include "platform/qvplat.h"
#include "ps/main/renderingunknown.h"

namespace Qvpf {
class CDeviceModelMgrPS;
class CJobInfo;
}  // namespace Qvpf

namespace Qvps {

inline constexpr IID IID_IQvpsRenderingSystem = qvplat::MakeGuid("{13DC28DC-979D-4C66-84BA-280DAB181F9A}");
inline constexpr IID IID_IQvpsRenderingFunction = qvplat::MakeGuid("{04D44ABD-F5F4-4564-91D6-066605B3862B}");

// Every operation gives E_INVALIDARG for a null out pointer.
class IQvpsRenderingSystem : public RenderingUnknown {
 public:
  virtual HRESULT GetDevObj(PDEVOBJ* devobj) = 0;
  virtual HRESULT GetDeviceModel(Qvpf::CDeviceModelMgrPS** model) = 0;
  virtual HRESULT GetPrinterHandle(HANDLE* printer) = 0;
  virtual HRESULT GetPublicDevmode(DEVMODEW** devmode) = 0;
  virtual HRESULT GetJobAttributes(Qvpf::CJobInfo** jobInfo) = 0;
  // Through the core (as WriteThroughCore).
  virtual HRESULT Write(const void* buffer, DWORD size) = 0;
  // Raw to the spooler, ahead of anything still held.
  virtual HRESULT WriteToSpooler(const void* buffer, DWORD size) = 0;
  virtual HRESULT WriteThroughCore(const void* buffer, DWORD size) = 0;
};

// Rendering events of the container.
enum RenderingEvent : DWORD {
  kRfStartDoc = 1,
  kRfEndDoc = 2,
  kRfBeginStream = 3,
  kRfEndStream = 4,
  kRfBeginStreamLate = 5,
  kRfEndStreamLate = 6,
  kRfPsInject = 7,
  kRfReserved = 8,
};

// The argument of event 1.
struct StartDocEventArgs {
  const WCHAR* documentName;
  DWORD jobId;
};

class RenderingFunction;

class IQvpsRenderingFunction : public RenderingUnknown {
 public:
  virtual HRESULT Initialize(IQvpsRenderingSystem* system) = 0;
  virtual HRESULT Notify(DWORD event, void* argument) = 0;
  virtual HRESULT Add(RenderingFunction* function) = 0;
};

}  // namespace Qvps
