// The QDN page-layout radio group and the poster-mode combo: ordinary
// controls whose option changes go through a poster rule of their own
// (CCstHandler_Poster over the control's window), made anew whenever the
// control binds. Any other QDN control that must run the poster check
// after its changes is built on the same template (the paper-size combos
// of the print-settings tab are).
#pragma once

#include <memory>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/poster/csthandler_poster.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/buttons/radiobuttons.h"
#include "ui/display/controls/combos/iconiccombobox.h"

namespace Qvpf {

template <class Base>
class CPosterRuleControl : public Base {
 public:
  using Base::Base;

  bool Initialize(CToolTip* toolTip) override {
    if (this->m_adapter != nullptr) return true;
    if (!Base::Initialize(toolTip)) return false;
    // The adapter refers to the handler: the old one goes only after the
    // new adapter has replaced the one over it.
    auto handler =
        std::make_unique<CCstHandler_Poster>(this->m_dataMgr->GetCstHandler(), this->m_dataMgr, this->m_controlWindow);
    std::string feature;
    if (!this->m_dataMgr->GetFeature(this->m_name, feature)) feature.clear();
    this->SetDspInfo(CreateDspInfo(this->m_dataMgr, feature, handler.get()));
    m_handler = std::move(handler);
    return true;
  }

  CCstHandler_Poster* GetPosterHandler() const { return m_handler.get(); }

 private:
  std::unique_ptr<CCstHandler_Poster> m_handler;
};

using CRadioButtons_PageLayoutQDN = CPosterRuleControl<CRadioButtons>;
using CIconicComboBox_PosterMode = CPosterRuleControl<CIconicComboBox>;

}  // namespace Qvpf
