// A control of the custom forms dialog whose adapter asks a rule of its
// own, made in its initialisation over the sheet's constraint handler and
// the kept form registry and owned by the control (the adapter, which
// points at it, goes first).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/customform/keptformregistry.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

template <class Base, class Handler>
class CWithCustomFormHandler : public Base, public CKeptFormRegistry {
 public:
  template <class... Args>
  CWithCustomFormHandler(CSystemUIInfo* owner, IDataMgr* dataMgr, Args&&... args)
      : Base(owner, dataMgr, std::forward<Args>(args)...), CKeptFormRegistry(dataMgr) {}
  ~CWithCustomFormHandler() override { this->SetDspInfo(nullptr); }

  bool Initialize(CToolTip* toolTip) override {
    if (this->m_adapter == nullptr) {
      if (this->m_dataMgr->GetCstHandler() != nullptr) m_handler = std::make_unique<Handler>(this->m_dataMgr, m_formRegistry);
      std::string feature;
      if (!this->m_dataMgr->GetFeature(this->m_name, feature)) feature.clear();
      this->m_adapter = CreateDspInfo(this->m_dataMgr, feature, m_handler.get());
    }
    return Base::Initialize(toolTip);
  }

 protected:
  std::unique_ptr<Handler> m_handler;
};

}  // namespace Qvpf
