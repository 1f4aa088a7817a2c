// The settings that the device description itself gives identifiers: each
// top-level "*Feature:" entry with a "*DdmMap:" child names the identifier,
// its "*InputType:" the data type and its "*DataType:" the byte size. The
// map is built at the first query (and again at each query while it is
// empty); for an identifier named twice the first feature in description
// order wins.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

struct DdmFeatureEntry {
  const char* feature;  // points into the device description, which outlives the map
  DdmDataType dataType;  // 0 to 3
  int32_t byteSize;
};

class CDdmFeature {
 public:
  // Keeps the current "PDLKind" option of `manager` (empty when it cannot
  // be read): on PostScript models some identifiers are never mapped.
  explicit CDdmFeature(IDeviceModelMgr* manager);
  virtual ~CDdmFeature();
  CDdmFeature(const CDdmFeature&) = delete;
  CDdmFeature& operator=(const CDdmFeature&) = delete;

  // Appends, in ascending order, every identifier whose data type is
  // `dataTypeFilter`; filter 4 appends all.
  virtual void GetIds(std::vector<uint16_t>& ids, int32_t dataTypeFilter);
  // Empties `values`. Pick-one: the numbers of the feature's options in
  // option order (options without one left out); integer: the minimum and
  // the maximum. False for an unmapped identifier, a text or font one, or
  // an integer one without both limits.
  virtual bool EnumValues(WORD id, std::vector<int32_t>& values);
  virtual bool GetDataInfo(WORD id, const char** feature, DdmDataType* dataType, int32_t* byteSize);
  // The first option of the feature whose number is `value`.
  virtual bool IntToOption(WORD id, int32_t value, std::string& option);
  // The number of `option`; pick-one identifiers only.
  virtual bool OptionToInt(WORD id, const std::string& option, int32_t* value);

  // The number an option carries: its "FormID" for "PaperSize", its
  // "*DdmMap:" for every other feature. False when it has none.
  bool GetOptionNumber(const char* feature, const std::string& option, int32_t* number);
  const DdmFeatureEntry* FindEntry(WORD id);
  const std::string& PdlKind() const { return m_pdlKind; }

 private:
  void BuildMap();

  std::map<uint16_t, DdmFeatureEntry> m_map;
  IDeviceModelMgr* m_manager;
  std::string m_pdlKind;
};

}  // namespace Qvpf
