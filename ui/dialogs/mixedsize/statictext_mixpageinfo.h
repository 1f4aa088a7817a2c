// The information text of the mixed-size dialog: one of the two texts of
// the description ("MixSizeInfo_A", "MixSizeInfo_B", their display names)
// by how the pages of the two sizes are turned. B tells that the pages of
// the other size come out crossed to the document's.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_MixPageInfo : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticText_MixPageInfo() override = default;

  // What SetInfoText answers.
  LRESULT OnRefresh(CMsgInfo& message) override;

  virtual bool IsSmallPaper(const std::string& paper);
  virtual bool IsBigPaper(const std::string& paper);
  // "Portrait" or "Landscape".
  virtual bool IsOrientationValue(const std::string& text);
  virtual bool SetInfoText(const WString& text);
  virtual bool SelectSmallPaperInfo(const std::string& rotation);
  virtual bool SelectBigPaperInfo(const std::string& rotation);

 private:
  WString InfoText(const char* feature);
  // The table of both paper classes: B when exactly one of "the rotation
  // names an orientation" and "crossed" holds.
  bool SelectInfo(const std::string& rotation, bool crossed);
};

}  // namespace Qvpf
