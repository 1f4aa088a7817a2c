// The sample printer's settings as a property sheet holds them (a manager
// over the PostScript core, the facade with the layout, the resources and
// a constraint handler), and a look at the printer's favorites key.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/csthandler.h"
#include "framework/datamgr/datamgr.h"
#include "framework/description/resourcehandler.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "tests/ui/ui_test_support.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/favorites/uicmd_favorite.h"

namespace favtest {

// Builds a complete settings stack for each test: a devmode buffer, the manager working on it,
// then layout, resources and constraint handler, all tied together by a facade. Tests change
// settings through Set or the facade, save them as a favorite with SaveUser, and look at the
// registry through Key and Read. The facade and manager are handed raw pointers, so the fixture's
// members must stay alive and in place while a test runs.
class FavoritesTest : public uitest::PluginObjectTest {
 protected:
  void SetUp() override {
    uitest::PluginObjectTest::SetUp();
    Start();
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    manager_.SetPrinterHandle(Printer());
    manager_.SetDeviceDescription(Description());
    manager_.SetCoreHelperPS(core_->HelperPS());
    // Both devmode pointers lead into the devmode_ buffer, so resizing that vector later would
    // leave the manager with stale addresses.
    manager_.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode_.data()));
    manager_.SetPrivateDevmode(Section(devmode_));
    // The handles, description and devmodes are set first because Initialize works from them; the
    // layout and constraint handler then take the initialized manager.
    ASSERT_EQ(manager_.Initialize(true), S_OK);
    layout_.Initialize(Description(), &manager_);
    resources_ = std::make_unique<Qvpf::CResourceHandler>(Description()->GetBaseDirectory());
    handler_.reset(Qvpf::CreateConstraintHandler(Description(), &manager_));
    ASSERT_NE(handler_, nullptr);
    handler_->RefreshConstrainedFeatures();
    Bind(facade_);
  }
  void TearDown() override {
    // The handler goes before the resources and the shared resource access, and the base fixture
    // is torn down last; the facade must not be used from here on.
    handler_.reset();
    resources_.reset();
    Qvpf::CResourceAccess::ReleaseShared();
    uitest::PluginObjectTest::TearDown();
  }
  // Takes the facade as a parameter so that a test can bind a second one to the same manager,
  // layout and handler.
  void Bind(Qvpf::CDataMgr& facade) {
    facade.SetDeviceModelMgr(&manager_);
    facade.SetLayoutHandler(&layout_);
    facade.SetResourceHandler(resources_.get());
    facade.SetCstHandler(handler_.get());
    facade.SetPrinterHandle(Printer());
  }

  std::u16string KeyPath() { return Qvpf::GetFavoriteKeyPath(Printer()); }
  // The key of one favorite, by its name.
  Qvpf::CCurrentUserRegAccess Key(const std::u16string& name) {
    return Qvpf::CCurrentUserRegAccess(KeyPath() + u"\\" + Qvpf::WideToHex4(name));
  }
  std::u16string Read(const std::u16string& name, const std::u16string& value) {
    std::u16string text;
    // The marker keeps a value that cannot be read distinct from one stored as empty text.
    return Key(name).ReadString(value, text) ? text : u"<none>";
  }
  void Set(const std::string& feature, const std::string& option) {
    // A failed assertion here leaves only this helper; the calling test carries on.
    ASSERT_EQ(manager_.SetOptionString(feature, option), S_OK) << feature;
  }
  std::string Current(const std::string& feature) {
    std::string option;
    manager_.GetOptionString(feature, option);
    return option;
  }
  // A user favorite saved as the save dialog saves one.
  void SaveUser(Qvpf::CUICmd_Favorite& store, const std::u16string& name, const std::u16string& comment = u"") {
    // Saving under an existing name clears its values and reuses it instead of appending a second
    // favorite.
    ASSERT_TRUE(store.IsStored(name) ? store.ClearValues(name) : store.AppendFavorite(name));
    ASSERT_TRUE(store.WriteComment(name, comment));
    for (const std::string& key : store.GetStoredFeatureKeys()) {
      std::u16string value;
      // A negative result means the current settings give no value for this key, so it is skipped
      // and not written as empty text.
      if (facade_.GetOptionWide(key, value) < 0) continue;
      ASSERT_TRUE(store.WriteValue(name, key, value)) << key;
    }
  }

  const std::u16string kStandard = u"Standard";
  const std::u16string kTwoUp = u"2 Pages per Sheet";
  const std::u16string kPrevious = u"Previous Settings";

  // Declared before the manager so that it is destroyed after it, since the manager points into
  // this buffer.
  std::vector<BYTE> devmode_;
  Qvpf::CDeviceModelMgr manager_;
  Qvpf::CLayoutHandler layout_;
  std::unique_ptr<Qvpf::CResourceHandler> resources_;
  std::unique_ptr<Qvpf::ICstHandler> handler_;
  Qvpf::CDataMgr facade_;
};

}  // namespace favtest
