/*
 * Looks a layout name up in an index built once by the constructor and runs the makers of its rows
 * until one returns a control.
 */
#include "ui/display/ctrlchain.h"

namespace Qvpf {

CCtrlChain::CCtrlChain(std::span<const CtrlChainRow> rows) : m_rows(rows) {
  m_index.reserve(rows.size());
  // The keys are views of the rows' own name strings, which must stay alive and unchanged as long
  // as the index; counting i upwards keeps each list in table order.
  for (uint32_t i = 0; i < rows.size(); ++i) m_index[rows[i].name].push_back(i);
}

CCtrlBase* CCtrlChain::Create(const CtrlArgs& args) const {
  auto it = m_index.find(std::string_view(args.name));
  if (it == m_index.end()) return nullptr;
  for (uint32_t i : it->second) {
    if (CCtrlBase* control = m_rows[i].make(args)) return control;
  }
  return nullptr;
}

bool CCtrlChain::Knows(const std::string& name) const { return m_index.count(std::string_view(name)) != 0; }

std::vector<int32_t> CCtrlChain::GroupsOf(const std::string& name) const {
  std::vector<int32_t> groups;
  auto it = m_index.find(std::string_view(name));
  if (it != m_index.end())
    for (uint32_t row : it->second) groups.push_back(m_rows[row].group);
  return groups;
}

bool CCtrlChain::IsInGroupOrder() const {
  for (size_t i = 1; i < m_rows.size(); ++i)
    if (m_rows[i].group < m_rows[i - 1].group) return false;
  return true;
}

}  // namespace Qvpf
