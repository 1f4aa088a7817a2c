// The document-event object of a printer on the Unidrv core (PCL and QDN
// printers): the private section behind the Unidrv core's part and the
// Unidrv devmode query. The Unidrv renderer's own escapes come with the
// Unidrv document events.
#pragma once

#include "ui/docevent/doceventobject.h"

namespace Qvpf {

class CDocEventPCLQDN : public CDocEvent {
 public:
  explicit CDocEventPCLQDN(HANDLE printer) : CDocEvent(printer, 3) {}
  ~CDocEventPCLQDN() override = default;

  void FindOemDevmode() override;
  WORD GetOemDevmodeOffset(const DEVMODEW* devmode) override;
  int GetDevmodeQuerySelector() override { return 3; }
};

}  // namespace Qvpf
