// The Layout tab's preview (and the booklet dialogs'): the picture of the
// current page layout, N-up, booklet or poster. Its id comes from a code
// composed from the layout settings and looked up in the control's tables;
// a code the tables lack shows no picture. The picture is redrawn on every
// refresh, since its code depends on settings of other features.
#pragma once

#include <map>
#include <string>

#include "ui/display/controls/pictures/bitmapctrl.h"
#include "ui/tabs/layout/nupbookletables.h"

namespace Qvpf {

class CBitmapCtrl_NupBooklet : public CBitmapCtrl {
 public:
  // Fills the layout and poster tables.
  CBitmapCtrl_NupBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CBitmapCtrl_NupBooklet() override = default;

  // By the current "PageLayout".
  uint32_t GetImageId() override;
  bool NeedsRedraw(uint32_t, bool) override { return true; }

  uint32_t GetNupPictureId();
  uint32_t GetBookletPictureId();
  uint32_t GetPosterPictureId();
  uint32_t GetBookletNupPictureId();

  // The settings the codes are made of, read now.
  LayoutSettings ReadSettings();

 private:
  std::string Current(const char* feature);
  uint32_t Find(const std::map<std::string, uint32_t>& table, const std::string& code) const;

  const std::map<std::string, uint32_t>& m_layoutTable;
  const std::map<std::string, uint32_t>& m_posterTable;
};

}  // namespace Qvpf
