/*
 * Builds the plug-in's object for a PDEV, fills it with the core's entry points and a private copy
 * of the devmode section, and moves state from an old PDEV to its successor. Create leaves
 * m_system null, and the device model is reached only through that pointer, so it must be set
 * before TakeOverPDEV if the old settings are to reach a model. Storing the section and reloading
 * the model both run under one lock that all PDEVs share.
 */
#include "ps/main/oempdev.h"

#include <cstring>
#include <new>

#include "framework/devmode/devmodehandler.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/critsec.h"
#include "framework/plugin/psmodulecontext.h"
#include "framework/plugin/pstrace.h"
#include "ps/main/renderingsystem.h"

namespace Qvps {

Qvpf::CCriticalSection2& PdevLock() {
  static Qvpf::CCriticalSection2 lock;
  return lock;
}

}  // namespace Qvps

namespace Qvpf {

COemPDEVBase::~COemPDEVBase() = default;

bool COemPDEVBase::StoreOemDevmode(const BYTE* section, const DEVMODEW* owner, DWORD available) {
  CCriticalSection2Guard guard(Qvps::PdevLock());
  if (section == nullptr) return false;
  DWORD size = 0;
  try {
    CDevmodeHandler handler(m_printer);
    size = handler.GetSize();
  } catch (const std::exception&) {
    return false;
  }
  // The section's own size field bounds the copy, and so do the bytes that
  // its devmode carries when the section lies inside it.
  if (available != 0 && available < sizeof(DWORD)) return false;
  DWORD declared = 0;
  std::memcpy(&declared, section, sizeof(declared));
  // The smallest limit wins: with a handler size of 100, a declared size of 80 and 60 bytes
  // available, 60 bytes are copied.
  if (declared < size) size = declared;
  if (available != 0 && available < size) size = available;
  if (owner != nullptr) {
    const SectionBounds bounds = CDevmodeHandler::BoundSection(owner, const_cast<BYTE*>(section), 0);
    const BYTE* start = reinterpret_cast<const BYTE*>(owner);
    const BYTE* end = start + owner->dmSize + owner->dmDriverExtra;
    // A section outside the owner's own bytes is not bounded by that devmode; only the limits
    // above apply to it.
    if (section >= start && section < end) {
      if (bounds.section == nullptr) return false;
      if (bounds.available < size) size = bounds.available;
    }
  }
  try {
    m_storedDevmode.assign(section, section + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool COemPDEVBase::TakeOverDocument(COemPDEVBase* old) {
  if (old == nullptr || old->m_document == nullptr) return true;
  m_document = std::move(old->m_document);
  if (old->m_storedDevmode.empty()) return true;
  const std::vector<BYTE> copy = old->m_storedDevmode;
  StoreOemDevmode(copy.data(), nullptr, static_cast<DWORD>(copy.size()));
  {
    // StoreOemDevmode has released the lock by now, so this block does not take it a second time.
    CCriticalSection2Guard guard(Qvps::PdevLock());
    if (CDeviceModelMgrPS* model = GetDeviceModel()) {
      model->SetPrivateDevmode(m_storedDevmode.data());
      model->Initialize(false);
      model->LoadSettings(m_printer, kPsPrintTimeOccasion, false);
      DWORD recordSize = 0;
      if (const BYTE* record = m_document->JobInfo().AuxBuffer(1, &recordSize); record != nullptr && recordSize)
        ApplyFeatureOptionPairs(model, recordSize, record);
    }
  }
  m_noticeState = old->m_noticeState;
  m_handOver = old->m_handOver;
  m_handOverWriter = std::move(old->m_handOverWriter);
  return true;
}

}  // namespace Qvpf

namespace Qvps {

COemPDEVPS* COemPDEVPS::Create(PDEVOBJ devobj, const DRVENABLEDATA* coreFunctions) {
  if (coreFunctions == nullptr) return nullptr;
  auto* pdev = new (std::nothrow) COemPDEVPS();
  if (pdev == nullptr) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "cannot allocate OEM PDEV.\n");
    return nullptr;
  }
  pdev->m_printer = devobj->hPrinter;
  // A section that cannot be stored does not stop the creation; m_storedDevmode then stays empty.
  pdev->StoreOemDevmode(static_cast<const BYTE*>(devobj->pOEMDM), devobj->pPublicDM);
  // A function the core does not list comes back null, and the matching m_core pointer is then
  // null too.
  auto find = [coreFunctions](ULONG index) -> PFN {
    if (coreFunctions->pdrvfn == nullptr) return nullptr;
    for (ULONG i = 0; i < coreFunctions->c; ++i)
      if (coreFunctions->pdrvfn[i].iFunc == index) return coreFunctions->pdrvfn[i].pfn;
    return nullptr;
  };
  pdev->m_coreSendPage = FromPfn<PfnDrvSendPage>(find(INDEX_DrvSendPage));
  pdev->m_coreEscape = FromPfn<PfnDrvEscape>(find(INDEX_DrvEscape));
  pdev->m_coreStartDoc = FromPfn<PfnDrvStartDoc>(find(INDEX_DrvStartDoc));
  pdev->m_coreEndDoc = FromPfn<PfnDrvEndDoc>(find(INDEX_DrvEndDoc));
  return pdev;
}

COemPDEVPS::~COemPDEVPS() {
  if (m_functions != nullptr) m_functions->Release();
}

Qvpf::CDeviceModelMgrPS* COemPDEVPS::GetDeviceModel() {
  Qvpf::CDeviceModelMgrPS* model = nullptr;
  if (m_system != nullptr) m_system->GetDeviceModel(&model);
  return model;
}

bool COemPDEVPS::TakeOverPDEV(COemPDEVPS* old, PluginRenderingSystem* system) {
  if (old == nullptr) return true;
  const bool taken = TakeOverDocument(old);
  if (old->m_functions != nullptr) {
    if (m_functions != nullptr) m_functions->Release();
    // The reference moves with the pointer: clearing the old one keeps the old PDEV's destructor
    // from releasing an object still in use here.
    m_functions = old->m_functions;
    old->m_functions = nullptr;
    // When Initialize fails the result is false, but the functions already belong to this PDEV and
    // its destructor releases them.
    if (m_functions->Initialize(system) != S_OK) return false;
  }
  return taken;
}

}  // namespace Qvps
