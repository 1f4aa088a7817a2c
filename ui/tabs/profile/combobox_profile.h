// A profile's combo box ("ProfileMonitor", "ProfileInputImage"): the
// description's profiles, then the picked file's name as the last item.
// The option "FileName", which has no display name of its own, stands for
// the picked file, so with it current the file's name is the selected item;
// with no file picked no item stands for it. Choosing the file again checks
// it (its handler).
#pragma once

#include <memory>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/tabs/profile/csthandler_profile.h"

namespace Qvpf {

class CComboBox_ProFile : public CComboBox {
 public:
  using CComboBox::CComboBox;
  // The adapter goes before the handler it points to.
  ~CComboBox_ProFile() override { m_adapter.reset(); }

  // The combo box's binding, then the adapter over the profile handler.
  bool Initialize(CToolTip* toolTip) override;
  // Refills when the file's name is not what the list shows, or for the
  // base's reasons; the selection follows the current option.
  void Update(uint32_t flags, bool valueChanged) override;
  // "FileName": the file's name; any other option its display name.
  void GetFeatureText(WString& text) override;
  // The item's own text: the file's item has no option text to draw.
  void DrawItemText(DRAWITEMSTRUCT& item) override;

 private:
  // The options with a display name, then `fileName` when it is not empty.
  void Refill(const WString& fileName);
  // The text of list item `index`; empty when there is none.
  WString ItemText(LRESULT index);

  std::unique_ptr<CCstHandler_ProFile_ComboBox> m_handler;
};

}  // namespace Qvpf
