// Fits every page of the document to another sheet: the booklet's sheet,
// or the output paper size of fit-to-new-page printing.
#pragma once

#include "ps/main/functions/invocation.h"

namespace Qvpf {

class CFitToPage : public CInvocation {
 public:
  void OnEndProlog(std::string& text) override;
  void OnBeginSetup(std::string& text) override;
  void OnBeginPageSetup(std::string& text) override;
  void OnEndPageSetup(std::string& text) override;

  bool IsActive();
  // The new sheet's width, length and its four margins in points, in the
  // order the setup line carries them; false when they cannot be had.
  bool GetNewSheet(int32_t numbers[6]);

  static const char kProcSet[];

 private:
  // The procedure set went out at the end of the prolog, and the setup
  // line that the page lines rely on at the start of the setup.
  bool m_defined = false;
  bool m_initialised = false;
};

// Microns to points, rounded half up.
uint32_t MicronsToPoints(int32_t microns);

}  // namespace Qvpf
