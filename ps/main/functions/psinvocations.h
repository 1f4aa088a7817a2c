// The layout and finishing invocations of the procedure-set server, in the
// server's order (the fit-to-page invocation has a file of its own). Each
// reads a few features and, when its condition holds, appends PostScript at
// one or two injection points.
#pragma once

#include "ps/main/functions/invocation.h"

namespace Qvpf {

// Turns the pages of a two- or six-up portrait sheet by 180 degrees.
class CNupRotation : public CInvocation {
 public:
  void OnPageChangedEnd(std::string& text) override;
};

// The interposer is handled by the job header; nothing is written here.
class CInterposer : public CInvocation {};

class CVerticalRotation : public CInvocation {
 public:
  void OnEndProlog(std::string& text) override;
  void OnEndPageSetup(std::string& text) override;
};

class CDisableFrameNup : public CInvocation {
 public:
  void OnEndSetup(std::string& text) override;
};

class CImageShift : public CInvocation {
 public:
  void OnEndSetup(std::string& text) override;
};

class CSignatureImageShift : public CInvocation {
 public:
  void OnEndSetup(std::string& text) override;
};

class CPaperOrientation : public CInvocation {
 public:
  void OnPageChangedBegin(std::string& text) override;
};

class CSetImageShiftmmper10 : public CInvocation {
 public:
  void OnPageChangedBegin(std::string& text) override;
};

class CColorBalance : public CInvocation {
 public:
  void OnBeginSetup(std::string& text) override;
};

class CStapleForAFinisher : public CInvocation {
 public:
  void OnEndSetup(std::string& text) override;
};

// Keeps the current matrix for the line-correction procedures.
class CExcelRotate : public CInvocation {
 public:
  void OnEndSetup(std::string& text) override;
};

class CDeviceBookletFrame : public CInvocation {
 public:
  void OnEndSetup(std::string& text) override;
};

class CSeparatorLocations : public CInvocation {
 public:
  void OnEndSetup(std::string& text) override;
};

class CSignatureAutoFit : public CInvocation {
 public:
  void OnEndProlog(std::string& text) override;
  void OnEndSetup(std::string& text) override;
};

// The watermark PostScript that the watermark escape stored in the PDEV.
class CWaterMark : public CInvocation {
 public:
  void OnEndSetup(std::string& text) override;
  void OnEndPageSetup(std::string& text) override;
  void OnShowPage(std::string& text) override;
};

// A length in microns as hundred-thousandths of a point, written as
// points with five decimals ("12.00472").
std::string MicronsToPointText(uint32_t microns);

}  // namespace Qvpf
