/*
 * Opens the HTML Help viewer at a topic that was stored when the item was made.
 */
#include "ui/display/controls/menus/menuactionhelp.h"

#include "framework/util/strutil.h"
#include "platform/htmlhelp.h"
#include "ui/display/htmlhelp.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

CMenuActionHelp::CMenuActionHelp(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 WORD firstCommandId, std::string helpTopic)
    : CMenuAction(owner, dataMgr, dialog, name, firstCommandId), m_helpTopic(std::move(helpTopic)) {}

bool CMenuActionHelp::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  if (m_helpTopic.empty()) return true;
  WString path;
  if (m_owner == nullptr || !m_owner->GetHelpFilePath(path)) path.clear();
  // HTML Help takes the file and the topic joined by two colons: help.chm and intro.htm give
  // help.chm::intro.htm. Without a file path the target starts with the colons.
  const WString target = path + WSTR("::") + Utf8ToWide(m_helpTopic);
  CallHtmlHelp(GetDesktopWindow(), target.c_str(), HH_DISPLAY_TOPIC, 0);
  return true;
}

}  // namespace Qvpf
