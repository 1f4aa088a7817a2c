// prnhost layout: the storage layout of an installed printer, category by
// category: which features each category holds and where each value lies in
// the category's area, computed from the description or read from the
// layout caches in the printer's data as the settings storage does it.
#include <cstdio>
#include <string>

#include "framework/description/devicedescription.h"
#include "framework/description/kwlsingleton.h"
#include "framework/storage/featuredatacache.h"
#include "framework/storage/preservationstores.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {
namespace {

int RunLayout(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const std::u16string name = qvplat::FromUtf8(printerName);

  // Administer rights let the layouts be written back as caches; without
  // them the layouts are still shown.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  bool canWrite = OpenPrinterW(name.c_str(), &printer, &defaults) != FALSE;
  if (!canWrite) {
    defaults.DesiredAccess = PRINTER_ACCESS_USE;
    if (!OpenPrinterW(name.c_str(), &printer, &defaults))
      throw CommandError{"cannot open the printer " + printerName + " (error " + std::to_string(GetLastError()) +
                         ")"};
  }

  Qvpf::CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer);
  } catch (const std::exception& e) {
    ClosePrinter(printer);
    throw CommandError{std::string("the printer's description cannot be read: ") + e.what()};
  }
  if (description == nullptr) {
    ClosePrinter(printer);
    throw CommandError{"the printer has no device description"};
  }

  const DWORD identity = description->GetIdentityHash();
  Qvpf::CFeatureDataCache cache;
  std::printf("description identity 0x%08X, stored cache identity 0x%08X%s\n", identity,
              cache.ReadStoredIdentity(printer), canWrite ? "" : " (read-only: caches are not written)");

  for (int32_t category = 0; category < Qvpf::kCategoryCount; ++category) {
    const Qvpf::CategoryDescriptor* row = Qvpf::GetCategoryDescriptor(category);
    std::unique_ptr<Qvpf::CPreservation> store = Qvpf::CreateCategoryStore(category);
    const bool ok = Qvpf::InitializeCategoryLayout(*store, description, printer, category, canWrite);
    const auto& records = store->LayoutRecords();
    std::printf("\ncategory %d %s (%s): ", category, row->name, qvplat::ToUtf8(row->cacheName).c_str());
    if (!ok) {
      std::printf("no layout\n");
      store->ClearLayout();
      continue;
    }
    std::printf("%zu record%s, area %u bytes, %s\n", records.size(), records.size() == 1 ? "" : "s",
                store->GetAreaSize(), store->LayoutFromCache() ? "from the cache" : "computed");
    if (!records.empty()) std::printf("  %-8s %-6s %-32s %-6s %-5s %-5s %s\n", "offset", "bytes", "feature", "type",
                                      "size", "count", "flags");
    for (const Qvpf::FeatureLayoutRecord& record : records) {
      const char* feature = description->GetValueAt(record.featureNode);
      std::string flags;
      if (record.pickOne) flags += "pick-one";
      if (record.encrypt) flags += flags.empty() ? "encrypt" : " encrypt";
      std::printf("  %-8u %-6u %-32s %-6s %-5u %-5u %s\n", record.offset, record.ByteSize(), feature ? feature : "?",
                  Qvpf::DataTypeName(record.dataType), record.elementSize, record.elementCount, flags.c_str());
    }
    store->ClearLayout();
  }

  // As the settings manager does after the nine layouts: the caches belong
  // to this description from now on.
  if (canWrite) cache.WriteIdentity(printer, identity);
  ClosePrinter(printer);
  return 0;
}

const RegisterCommand kLayout(
    {"layout", "show the storage layout of a printer's settings, category by category",
     "--printer NAME\n\n"
     "For each of the nine storage categories prints its name, its layout-cache\n"
     "value, its records in area order (offset, bytes, feature, data type, element\n"
     "size and count, pick-one and encrypt flags) and whether the layout was read\n"
     "from the printer's layout caches or computed from the description. A\n"
     "computed layout is written back as the category's cache, and the caches'\n"
     "identity is set to the description's, when the printer can be opened with\n"
     "administer rights.",
     RunLayout, std::vector<std::string>{"--printer="}});

}  // namespace
}  // namespace prnhost
