// The device description's own invocations for the options chosen: every
// feature with an order dependency and an invocation for its current
// option, sorted by order number, written at the beginning of the prolog,
// in the document setup, and again in the setup of a page whose paper,
// collation, duplex, orientation or paper source changed.
#pragma once

#include <string>
#include <vector>

#include "ps/main/functions/renderingfunction.h"

namespace Qvps {

struct InvocationEntry {
  std::string feature;
  std::string keyword;
  std::string option;
  std::string invocation;
  std::string section;
  double order = 0;
};

class KWLInvocation : public RenderingFunction {
 public:
  HRESULT OnInjection(DWORD index) override;

  void CollectEntries(std::vector<InvocationEntry>& entries);
  // At most one entry for the feature; false when it has none.
  bool AddEntry(const std::string& feature, std::vector<InvocationEntry>& entries);

  static std::string FormatPrologFeature(const InvocationEntry& entry);
  static std::string FormatSetupFeature(const InvocationEntry& entry);
  static std::vector<std::string> Tokenize(const std::string& text);

 private:
  bool GetInvocation(const std::string& feature, const std::string& option, std::string& text);
  bool GetCustomPageInvocation(std::string& text);
  std::string CustomSizeOperands(const std::string& width, const std::string& length);
  bool GetOrderDependency(const std::string& feature, InvocationEntry& entry);
  void WriteAnySetupEntries(const std::vector<InvocationEntry>& entries, size_t from, size_t to);
  void RewriteChangedPage();
  void SaveDevmode();

  DEVMODEW m_saved = {};
};

}  // namespace Qvps
