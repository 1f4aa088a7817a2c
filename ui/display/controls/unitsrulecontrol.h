// A control whose adapter answers the constraint questions through a
// units handler of its own (one per control, owned by it): the base
// class's binding runs first, then its adapter is replaced by one over the
// handler. The tabs' and dialogs' classes that differ only in base and
// handler are named beside their rules.
#pragma once

#include <memory>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/csthandler_units.h"

namespace Qvpf {

template <class Base, class Handler>
class CUnitsRuleControl : public Base {
 public:
  using Base::Base;

  bool Initialize(CToolTip* toolTip) override {
    if (this->m_adapter != nullptr) return true;
    if (!Base::Initialize(toolTip)) return false;
    m_handler = std::make_unique<Handler>(this->m_dataMgr->GetCstHandler(), this->m_dataMgr);
    std::string feature;
    if (!this->m_dataMgr->GetFeature(this->m_name, feature)) feature.clear();
    this->SetDspInfo(CreateDspInfo(this->m_dataMgr, feature, m_handler.get()));
    return true;
  }

  ICstHandler* GetUnitsHandler() const { return m_handler.get(); }

 private:
  std::unique_ptr<ICstHandler> m_handler;
};

}  // namespace Qvpf
