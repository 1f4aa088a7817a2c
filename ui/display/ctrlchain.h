// The name-specific part of the control factory: one table of rows, each a
// layout name of the catalogue with the group it belongs to and the
// function that builds its class. Rows are kept in group order; a name
// that several rows carry is asked of them in table order, and the first
// row that builds a control ends the search (a row may decline, giving
// null, and the search goes on down the table). Names compare exactly and
// case-sensitively; a name's kind prefix is never parsed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

class CCtrlBase;
class CSystemUIInfo;
class IDataMgr;

// What every constructed control is given, and what some rows decide by.
struct CtrlArgs {
  CSystemUIInfo* owner;
  IDataMgr* dataMgr;
  HWND dialog;
  const std::string& name;
  // The layout name of the display that creates the control.
  const std::string& displayName;
  // The display's creator context (only the favorites dialogs set one).
  void* context;
};

using CtrlFactory = CCtrlBase* (*)(const CtrlArgs& args);

struct CtrlChainRow {
  int32_t group;  // the group's place in the chain, from 1
  const char* name;
  CtrlFactory make;
};

class CCtrlChain {
 public:
  // The rows must outlive the chain. Rows out of group order are a
  // programming error, reported by IsInGroupOrder.
  explicit CCtrlChain(std::span<const CtrlChainRow> rows);

  // The control of the first row for the name that builds one, or null.
  CCtrlBase* Create(const CtrlArgs& args) const;
  // Whether any row carries the name.
  bool Knows(const std::string& name) const;
  // The groups of the name's rows, in table order.
  std::vector<int32_t> GroupsOf(const std::string& name) const;
  bool IsInGroupOrder() const;
  size_t Size() const { return m_rows.size(); }
  std::span<const CtrlChainRow> Rows() const { return m_rows; }

 private:
  std::span<const CtrlChainRow> m_rows;
  // Name -> the indices of its rows, in table order.
  std::unordered_map<std::string_view, std::vector<uint32_t>> m_index;
};

}  // namespace Qvpf
