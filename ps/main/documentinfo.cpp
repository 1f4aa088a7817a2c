#include "ps/main/documentinfo.h"

namespace Qvpf {

DocumentInfoBase::DocumentInfoBase() : m_jobInfo(std::make_unique<CJobInfo>(nullptr)) {}

DocumentInfoBase::~DocumentInfoBase() = default;


void DocumentInfoBase::SetDeviceModel(std::unique_ptr<CDeviceModelMgrPS> model) {
  m_deviceModel = std::move(model);
  m_jobInfo->SetDeviceModel(m_deviceModel.get());
}

void DocumentInfoBase::ResetJobInfo() {
  // In place: the rendering functions of a document keep the block's address.
  m_jobInfo->SetDefaults();
  jobInfoComplete = 0;
}

}  // namespace Qvpf
