// The device-context wrappers of the drawing layer: a printer one (its
// output driver chosen by the description's "PDLKind", writing into the
// owner's spool buffer) and a screen one (drawing on its HDC).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CDeviceModelMgr;
class CXSpooler;
class IXDriver;

class CDC {
 public:
  CDC(HDC hdc, int32_t kind, CDeviceModelMgr* manager, DEVMODEW* devmode)
      : m_hdc(hdc), m_kind(kind), m_manager(manager), m_devmode(devmode) {}
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A new output driver, or none.
  virtual std::unique_ptr<IXDriver> CreateXDriver() { return nullptr; }

  HDC Hdc() const { return m_hdc; }
  int32_t Kind() const { return m_kind; }
  CDeviceModelMgr* Manager() const { return m_manager; }
  DEVMODEW* Devmode() const { return m_devmode; }
  CXSpooler* Output() const { return m_output; }
  void SetOutput(CXSpooler* output) { m_output = output; }

 private:
  HDC m_hdc;
  int32_t m_kind;  // 1 printer, 0 screen
  CDeviceModelMgr* m_manager;
  DEVMODEW* m_devmode;
  CXSpooler* m_output = nullptr;
};

class CPrintDC : public CDC {
 public:
  CPrintDC(HDC hdc, CDeviceModelMgr* manager, DEVMODEW* devmode) : CDC(hdc, 1, manager, devmode) {}
  // "PS" a PostScript driver, "PCL" a PCL XL one, attached to the output;
  // none for any other kind.
  std::unique_ptr<IXDriver> CreateXDriver() override;
};

class CPaintDC : public CDC {
 public:
  CPaintDC(HDC hdc, CDeviceModelMgr* manager) : CDC(hdc, 0, manager, nullptr) {}
  std::unique_ptr<IXDriver> CreateXDriver() override;
};

}  // namespace Qvpf
