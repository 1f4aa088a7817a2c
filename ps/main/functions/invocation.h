// The base of the PostScript invocations that the procedure-set server runs
// at every injection point: the context the server hands each one before a
// call, the event slots (empty here) and the helpers that build the
// PostScript wrappers all invocations share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "platform/wingdi.h"

namespace Qvps {
class COemPDEVPS;
}

namespace Qvpf {

// The plug-in's insert markers around the text of one injection call.
inline constexpr char kInsertBegin[] = "%-OEMPluginInsertBegin\r\n";
inline constexpr char kInsertEnd[] = "%-OEMPluginInsertEnd\r\n";

class CInvocation {
 public:
  CInvocation() = default;
  CInvocation(const CInvocation&) = delete;
  CInvocation& operator=(const CInvocation&) = delete;
  virtual ~CInvocation() = default;

  virtual void OnBeginDefaults(std::string&) {}
  virtual void OnEndProlog(std::string&) {}
  virtual void OnBeginSetup(std::string&) {}
  virtual void OnEndSetup(std::string&) {}
  virtual void OnBeginPageSetup(std::string&) {}
  virtual void OnEndPageSetup(std::string&) {}
  virtual void OnPageChangedBegin(std::string&) {}
  virtual void OnPageChangedEnd(std::string&) {}
  virtual void OnShowPage(std::string&) {}
  virtual void Init(IDeviceModelMgr* deviceModel, std::vector<std::string>* procSets) {
    m_deviceModel = deviceModel;
    m_procSets = procSets;
  }

  // The context, written by the server before each call.
  IDeviceModelMgr* m_deviceModel = nullptr;
  std::vector<std::string>* m_procSets = nullptr;
  bool m_landscape = false;
  int16_t m_paperLength = 0;
  int16_t m_paperWidth = 0;
  Qvps::COemPDEVPS* m_oemPdev = nullptr;
  RECTL m_imageableArea = {};
  bool m_nupRotation = false;

  bool IsOption(const char* feature, const char* option);
  bool IsNotOption(const char* feature, const char* option);
  bool GetOptionString(const char* feature, std::string& option);
  bool GetOptionInt(const char* feature, int32_t& value);
  bool SetOption(const char* feature, const char* option);

  static std::string MakeNonPPDFeature(const std::string& feature, const std::string& option, const std::string& code);
  static std::string MakeProcSetCall(const std::string& feature, const std::string& procedure,
                                     const std::string& operands);
  static std::string MakeProcSetCallIfKnown(const std::string& feature, const std::string& procedure,
                                            const std::string& operands, const std::string& option);
  std::string MakeDeviceFeature(const std::string& feature, const std::string& option);
  std::string MakeResource(const std::string& name, const std::string& body);
};

}  // namespace Qvpf
