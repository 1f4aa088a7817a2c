// The base of the rendering functions: what each one fetches from the
// rendering system, the event slots (all S_OK here) and two helpers, one
// writing a text through the core and one reading a feature's option.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ps/main/renderinginterfaces.h"

namespace Qvps {

inline constexpr size_t kFeatureSettingWorkSize = 1031;

class RenderingFunction {
 public:
  RenderingFunction() = default;
  RenderingFunction(const RenderingFunction&) = delete;
  RenderingFunction& operator=(const RenderingFunction&) = delete;
  virtual ~RenderingFunction() = default;

  virtual HRESULT Initialize(IQvpsRenderingSystem* system);
  virtual HRESULT Attach(IQvpsRenderingSystem* system);
  virtual HRESULT OnStartDoc(const WCHAR* documentName, DWORD jobId);
  virtual HRESULT OnEndDoc();
  virtual HRESULT OnBeginStream();
  virtual HRESULT OnEndStream();
  virtual HRESULT OnBeginStreamSecond();
  virtual HRESULT OnEndStreamFirst();
  virtual HRESULT OnBeginStreamLate();
  virtual HRESULT OnEndStreamLate();
  virtual HRESULT OnInjection(DWORD index);
  virtual HRESULT Reserved();

  bool WriteString(const std::string& text);
  // The feature's current option into `output` (with its terminator, at
  // most `size` bytes). Names of 62 characters or more are refused.
  bool GetFeatureSetting(const char* feature, char* output, size_t size);

  bool IsInitialized() const { return m_initialized != 0; }

 protected:
  BYTE m_initialized = 0;
  IQvpsRenderingSystem* m_system = nullptr;
  HANDLE m_printer = nullptr;
  DEVMODEW* m_publicDevmode = nullptr;
  Qvpf::CJobInfo* m_jobInfo = nullptr;
  PDEVOBJ m_devobj = nullptr;
  Qvpf::CDeviceModelMgrPS* m_deviceModel = nullptr;
  char m_work[kFeatureSettingWorkSize] = {};
};

}  // namespace Qvps
