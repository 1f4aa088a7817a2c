/*
 * Chooses the output driver that suits each device context. A printer context passes on the
 * spooler it holds at that moment, so SetOutput has to run before CreateXDriver.
 */
#include "ui/drawing/dc.h"

#include <string>

#include "framework/manager/devicemodelmgr.h"
#include "ui/drawing/xdriverdisp.h"
#include "ui/drawing/xdriverpcl.h"
#include "ui/drawing/xdriverps.h"

namespace Qvpf {

std::unique_ptr<IXDriver> CPrintDC::CreateXDriver() {
  std::string kind;
  // Without a manager or a readable option there is no driver, so callers must expect null.
  if (Manager() == nullptr || Manager()->GetOptionString("PDLKind", kind) != S_OK) return nullptr;
  std::unique_ptr<IXDriver> driver;
  if (kind == "PS") {
    driver = std::make_unique<CXDriverPS>();
  } else if (kind == "PCL") {
    driver = std::make_unique<CXDriverPCL>();
  } else {
    return nullptr;
  }
  driver->SetOutput(Output());
  return driver;
}

std::unique_ptr<IXDriver> CPaintDC::CreateXDriver() { return std::make_unique<CXDriverDisp>(); }

}  // namespace Qvpf
