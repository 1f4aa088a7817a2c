// The plug-in's object for one driver PDEV: the core's own entry points of
// the hooked functions, the document state and the rendering functions,
// and a private copy of the plug-in's devmode section.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ps/main/documentinfo.h"
#include "ps/main/handoverwriter.h"
#include "ps/main/hooks.h"
#include "ps/main/renderinginterfaces.h"

namespace Qvps {

class PluginRenderingSystem;

// The StartDoc-notice states.
inline constexpr DWORD kNoticeNone = 0;
inline constexpr DWORD kNoticeArrived = 1;
inline constexpr DWORD kNoticeStarted = 2;
inline constexpr DWORD kStartedWithoutNotice = 3;

}  // namespace Qvps

namespace Qvpf {

class COemPDEVBase {
 public:
  COemPDEVBase() = default;
  COemPDEVBase(const COemPDEVBase&) = delete;
  COemPDEVBase& operator=(const COemPDEVBase&) = delete;
  virtual ~COemPDEVBase();

  virtual Qvps::DocumentInfoPS* GetDocumentInfo() { return m_document.get(); }
  // Takes the old PDEV's document state and brings its model back to the
  // old document's private devmode.
  virtual bool TakeOverDocument(COemPDEVBase* old);
  // Keeps a copy of the section, no longer than the section's size field
  // says, within the bytes its devmode carries and within `available`
  // (when not 0).
  virtual bool StoreOemDevmode(const BYTE* section, const DEVMODEW* owner, DWORD available = 0);
  virtual CDeviceModelMgrPS* GetDeviceModel() = 0;

  std::unique_ptr<Qvps::DocumentInfoPS> m_document;
  std::unique_ptr<Qvps::HandOverFileWriter> m_handOverWriter;
  DWORD m_noticeState = Qvps::kNoticeNone;
  DWORD m_handOver = 0;
  HANDLE m_printer = nullptr;
  std::vector<BYTE> m_storedDevmode;
};

}  // namespace Qvpf

namespace Qvps {

class COemPDEVPS : public Qvpf::COemPDEVBase {
 public:
  // Null when the DRVENABLEDATA is missing.
  static COemPDEVPS* Create(PDEVOBJ devobj, const DRVENABLEDATA* coreFunctions);
  ~COemPDEVPS() override;

  Qvpf::CDeviceModelMgrPS* GetDeviceModel() override;
  // Takes the old PDEV's document and rendering functions, re-attaching
  // them to this PDEV.
  bool TakeOverPDEV(COemPDEVPS* old, PluginRenderingSystem* system);

  PfnDrvSendPage m_coreSendPage = nullptr;
  PfnDrvEscape m_coreEscape = nullptr;
  PfnDrvStartDoc m_coreStartDoc = nullptr;
  PfnDrvEndDoc m_coreEndDoc = nullptr;
  IQvpsRenderingFunction* m_functions = nullptr;
  PluginRenderingSystem* m_system = nullptr;
  std::string m_showPageSnippet;
  std::string m_endPageSetupSnippet;
  std::string m_endSetupSnippet;
  // The injection point whose block the latest first chunk opened (0:
  // none); its continuations are appended, any other is ignored.
  WORD m_watermarkOpenPoint = 0;
  RECTL m_margins = {};
};

// The plug-in PDEV of a DEVOBJ, or null.
inline COemPDEVPS* PluginPdevOf(PDEVOBJ devobj) {
  return devobj != nullptr ? static_cast<COemPDEVPS*>(devobj->pdevOEM) : nullptr;
}

}  // namespace Qvps
