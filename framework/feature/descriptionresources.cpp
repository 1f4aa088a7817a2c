/*
 * Binds a resource handler to one device description and builds the default data folder path from
 * the shell's common documents folder and up to two names from the description's strings.
 */
#include "framework/feature/descriptionresources.h"

#include "framework/description/resourcestrings.h"
#include "platform/win32.h"

namespace Qvpf {

// A null description gives the base class an empty directory instead of being dereferenced.
DescriptionResources::DescriptionResources(CDeviceDescription_PlugIn* description, UINT folderNameId)
    : CResourceHandler(description != nullptr ? description->GetBaseDirectory() : WString()),
      m_description(description),
      m_folderNameId(folderNameId) {}

WString GetDefaultDataFolder(DescriptionResources& resources, WString& folder) {
  folder.clear();
  WCHAR path[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, path))) folder = path;
  WString name;
  if (resources.LoadDefaultString(resources.Description(), kIdsDataFolder, name) && !name.empty())
    folder += WSTR("\\") + name;
  if (resources.FolderNameId() != 0) {
    name.clear();
    if (resources.LoadDefaultString(resources.Description(), resources.FolderNameId(), name) && !name.empty())
      folder += WSTR("\\") + name;
  }
  return folder;
}

}  // namespace Qvpf
