// The fixture of the job-header tests: a device-model manager answering
// from tables (current options, global keywords, option and feature
// attribute lists) and a job-information block over it, on a fresh system
// root.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jobheader/jclitem.h"
#include "jobheader/jobinfo.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/support/platform_fixture.h"

namespace jobheadertest {

class HeaderManager : public prntest::FakeDeviceModelMgr {
 public:
  // (feature, keyword) -> values.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> featureLists;

  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    auto it = featureLists.find({feature, keyword});
    values.clear();
    if (it == featureLists.end()) return E_FAIL;
    values = it->second;
    return S_OK;
  }
  void Cap(const std::string& name, const std::string& value = "True") { globals["*" + name + ":"] = value; }
  void MaxLength(const std::string& option, int maximum) {
    attributeLists[{"PJLInfo", option, "*MaxLength:"}] = {std::to_string(maximum)};
  }
};

class JobHeaderTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    prntest::PlatformTest::SetUp();
    prntest::SetPlatformUserName(WSTR("ann"));
    prntest::SetPlatformComputerName(WSTR("DESK7"));
    info_ = std::make_unique<Qvpf::CJobInfo>(&manager_);
  }

  // The item's text in dialect 3 for a PostScript job, or as asked.
  template <typename Item>
  std::string Emit(Qvpf::JclDialect dialect = Qvpf::kJclDialectPjlAttributes, Qvpf::PdlKind pdl = Qvpf::kPdlPostScript) {
    Item item(&manager_, info_.get());
    return item.EmitWithLineEnd(dialect, pdl);
  }
  void JobType(const std::string& name) { info_->SetStringA(Qvpf::kJobTypeName, name); }

  HeaderManager manager_;
  std::unique_ptr<Qvpf::CJobInfo> info_;
};

}  // namespace jobheadertest
