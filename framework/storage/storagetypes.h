// Numbers shared by the settings storage and the device models: where the
// settings were opened (occasion), the storage categories of features, the
// places a store reads and writes, and the state of one stored value.
#pragma once

#include <cstdint>

namespace Qvpf {

// Where a set of settings is loaded or saved: 0 device settings, 1 printer
// default document settings, 2 the user's preferences, 3 an application's
// document properties, 4 print time, 5 a named setting (favorite), 6 the
// transfer through the document-properties file; 7 (and anything above 6)
// selects no storage and stands for "no load yet".
using SettingsOccasion = int32_t;
inline constexpr SettingsOccasion kOccasionNone = 7;

// The storage categories, in store order.
enum FeatureCategory : int32_t {
  kCategoryDevmode = 0,                // "OEMDM_MUST": the private devmode's feature area
  kCategoryPrinterData = 1,            // "PRINTERDATA"
  kCategoryDocProperty = 2,            // "EXTERNAL", DOC_PROPERTY
  kCategoryPrinterProperty = 3,        // "EXTERNAL", PRINTER_PROPERTY
  kCategoryPopUp = 4,                  // "EXTERNAL", POPUP
  kCategoryNonDev = 5,                 // "OEMDM"
  kCategoryTemporary = 6,              // "TEMPORARY"
  kCategoryDeviceOptions = 7,          // "EXTERNAL_PRINTERDATA", DEVICE_OPTIONS
  kCategoryDeviceCommunication = 8,    // "EXTERNAL_PRINTERDATA", DEVICE_COMMUNICATION
  kCategoryCount = 9,
  kCategoryNone = 9,                   // the device-model manager's "no category"
};

// Where a store loads and saves its values.
enum StorageCode : int32_t {
  kStoragePrinterData = 0,
  kStorageUserKey = 1,
  kStorageFavorite = 2,
  kStorageDocPropFile = 4,
  kStorageUserDriverSettings = 6,
  kStorageNowhere = 7,
};

// The state of one stored value.
enum FeatureValueState : int32_t {
  kValueDefault = 0,
  kValueLoaded = 1,
  kValueModified = 2,
  kValueNotLoaded = 3,
};

// Which core driver the process serves: 2 when nothing was published yet,
// 1 the PostScript core, 0 the Unidrv core. Process-wide; set when the core
// publishes its helper interface and by the device-model manager.
inline constexpr int32_t kCoreNone = 2;
inline constexpr int32_t kCorePostScript = 1;
inline constexpr int32_t kCoreUnidrv = 0;
int32_t GetCoreDriverKind();
void SetCoreDriverKind(int32_t kind);

}  // namespace Qvpf
