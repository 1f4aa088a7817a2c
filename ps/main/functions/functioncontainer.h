// The rendering functions of one document and the order in which each
// rendering event reaches them.
#pragma once

#include <vector>

#include "ps/main/functions/renderingfunction.h"

namespace Qvps {

class CFunctionContainer : public IQvpsRenderingFunction {
 public:
  // Creates and adds the five functions in their fixed order.
  CFunctionContainer();
  ~CFunctionContainer() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  // The first initialisation calls each function's Initialize, every later
  // one its Attach (the hand-over at ResetPDEV).
  HRESULT Initialize(IQvpsRenderingSystem* system) override;
  HRESULT Notify(DWORD event, void* argument) override;
  HRESULT Add(RenderingFunction* function) override;

  const std::vector<RenderingFunction*>& Functions() const { return m_functions; }
  bool IsInitialized() const { return m_initialized != 0; }

 private:
  BYTE m_initialized = 0;
  std::vector<RenderingFunction*> m_functions;
  IQvpsRenderingSystem* m_system = nullptr;
};

}  // namespace Qvps
