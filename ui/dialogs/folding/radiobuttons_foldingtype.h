// The folding dialog's folding-type group ("RBN_D014_FoldingType") and its
// four group titles ("TXT_D014_BIFOLDSINGLETITLE" and the others), each
// over a folding rule of its own (CCstHandler_FoldingType).
#pragma once

#include <memory>

#include "ui/dialogs/folding/csthandler_foldingtype.h"
#include "ui/display/controls/buttons/radiobuttons.h"
#include "ui/display/controls/texts/statictexttitle.h"

namespace Qvpf {

class CRadioButtons_FoldingType : public CRadioButtons {
 public:
  using CRadioButtons::CRadioButtons;
  // The adapter goes before the handler it points at.
  ~CRadioButtons_FoldingType() override { SetDspInfo(nullptr); }

  // Once: the group's binding, then an adapter over the folding rule.
  bool Initialize(CToolTip* toolTip) override;

 private:
  std::unique_ptr<CCstHandler_FoldingType> m_handler;
};

class CStaticTextTitle_FoldingType : public CStaticTextTitle {
 public:
  using CStaticTextTitle::CStaticTextTitle;
  ~CStaticTextTitle_FoldingType() override { SetDspInfo(nullptr); }

  // Once: the text's binding, then an adapter over the folding rule.
  bool Initialize(CToolTip* toolTip) override;

 private:
  std::unique_ptr<CCstHandler_FoldingType> m_handler;
};

}  // namespace Qvpf
