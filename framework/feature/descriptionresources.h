// A resource handler bound to one device description and to the string id
// of a folder name, for the callers that build file locations from the
// model's strings (the default data folder of forms, favorites and
// watermarks).
#pragma once

#include <string>

#include "framework/description/resourcehandler.h"
#include "platform/wstring.h"

namespace Qvpf {

class DescriptionResources : public CResourceHandler {
 public:
  // Over the description's base directory; the description is not owned.
  // `folderNameId` 0 stands for no folder name.
  DescriptionResources(CDeviceDescription_PlugIn* description, UINT folderNameId);
  ~DescriptionResources() override = default;

  CDeviceDescription_PlugIn* Description() const { return m_description; }
  UINT FolderNameId() const { return m_folderNameId; }

 private:
  CDeviceDescription_PlugIn* m_description;
  UINT m_folderNameId;
};

// The common documents folder (empty when the shell cannot give it), then
// "\" + string kIdsDataFolder when that string is not empty, then "\" + the string
// of the kept folder-name id when the id is not 0 and the string is not
// empty; strings from the description's default string DLL. The folder is
// not created. The answer is also returned.
WString GetDefaultDataFolder(DescriptionResources& resources, WString& folder);

}  // namespace Qvpf
