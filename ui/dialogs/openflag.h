// The open flag of a feature dialog: a feature of the description named
// "IsOpen" and the dialog's role, "True" while the dialog is on screen, so
// that the description's constraints and the program's own checks can
// treat options differently meanwhile. It is written directly (no
// constraint resolution, no message).
//
// Two lifetimes: a flag held until the dialog object is deleted (raised on
// WM_INITDIALOG; lowered by the destructor, so after the opening command
// has put back the settings of a cancelled dialog, and never undone by that
// restore), and a flag the dialog lowers itself when it is closed.
#pragma once

#include <string>

namespace Qvpf {

class IDataMgr;

class COpenFlag {
 public:
  enum class Life { UntilDeleted, UntilClosed };

  COpenFlag(IDataMgr* dataMgr, std::string feature, Life life)
      : m_dataMgr(dataMgr), m_feature(std::move(feature)), m_life(life) {}
  ~COpenFlag();
  COpenFlag(const COpenFlag&) = delete;
  COpenFlag& operator=(const COpenFlag&) = delete;

  void Raise();
  void Lower();
  const std::string& Feature() const { return m_feature; }

 private:
  IDataMgr* m_dataMgr;
  std::string m_feature;
  Life m_life;
};

}  // namespace Qvpf
