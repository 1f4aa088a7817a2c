// Runs the device's finalpage procedure once at the start of a page that
// begins a new group of pages and switches it off for that page's setup,
// putting it back at the setup's end.
#pragma once

#include <string>

#include "ps/main/functions/renderingfunction.h"

namespace Qvps {

class CFinalPageReplacer : public RenderingFunction {
 public:
  ~CFinalPageReplacer() override = default;
  HRESULT OnInjection(DWORD index) override;

  static const char kSuspendText[];
  static const char kRestoreText[];

 private:
  bool DetectPageChange();
  // The text between the insert markers, through the core.
  void WriteMarked(const char* text, size_t size);

  DEVMODEW m_saved = {};
  std::string m_savedSlot;
  int32_t m_pageCount = 0;
  int32_t m_pagesSinceChange = 0;
  int32_t m_pagesPerSheet = 0;
  bool m_pageChanged = false;
};

}  // namespace Qvps
