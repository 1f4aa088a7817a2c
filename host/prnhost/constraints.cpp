/*
 * Ties a device model manager to the layout, resources, constraint handler and facade that an
 * option change under constraints needs, then makes such changes and reports their effect. The
 * constructor builds the parts from the device description and hands them to the facade, which
 * later calls work through. ChangeOption compares the settings on both sides of the facade's
 * action, while the message creator it passes along writes into the same outcome.
 */
#include "host/prnhost/constraints.h"

#include "framework/constraint/csthandler.h"
#include "framework/message/cstmessage.h"
#include "host/prnhost/command.h"

namespace prnhost {
namespace {

// The standard creator, remembering the number of every message it makes.
class RecordingCreator : public Qvpf::CCstMessageCreator {
 public:
  // The list is borrowed and must outlive the creator; ChangeOption passes the messages of its own
  // outcome.
  RecordingCreator(Qvpf::IDataMgr* dataMgr, const std::u16string& module, std::vector<std::string>* made)
      : Qvpf::CCstMessageCreator(dataMgr, module, nullptr), made_(made) {}

  // Only these two names leave a number; any other message is made without a record. The number is
  // noted before the base class is called, whatever that returns.
  Qvpf::CCstMessage* CreateByName(const std::string& name) override {
    if (name == "WARNING_113") made_->push_back("113");
    if (name == "WARNING_115") made_->push_back("115");
    return Qvpf::CCstMessageCreator::CreateByName(name);
  }
  Qvpf::CCstMessage* CreateByKind(int32_t kind, const std::string& name) override {
    // Both selection kinds share the number 08, so the record does not tell them apart. Kinds not
    // listed add nothing but still reach the base class.
    switch (kind) {
      case Qvpf::kCstNotAllow: made_->push_back("07"); break;
      case Qvpf::kCstSelection:
      case Qvpf::kCstSelectionChange: made_->push_back("08"); break;
      case Qvpf::kCstChange: made_->push_back("16"); break;
      default: break;
    }
    return Qvpf::CCstMessageCreator::CreateByKind(kind, name);
  }

 private:
  std::vector<std::string>* made_;
};

}  // namespace

ConstraintSession::ConstraintSession(Qvpf::CDeviceModelMgr& manager) : manager_(manager) {
  Qvpf::CDeviceDescription_PlugIn* description = manager.GetDeviceDescription();
  // Checked first, because the layout and the resource handler below are built from the
  // description.
  if (description == nullptr) throw CommandError{"the printer's device description could not be loaded"};
  layout_.Initialize(description, &manager);
  resources_ = std::make_unique<Qvpf::CResourceHandler>(description->GetBaseDirectory());
  handler_ = Qvpf::CreateConstraintHandler(description, &manager);
  if (handler_ == nullptr) throw CommandError{"no constraint handler could be made"};
  handler_->RefreshConstrainedFeatures();
  facade_.SetDeviceModelMgr(&manager);
  facade_.SetLayoutHandler(&layout_);
  facade_.SetResourceHandler(resources_.get());
  facade_.SetCstHandler(handler_);
  facade_.SetPrinterHandle(manager.GetPrinterHandle());
}

// The session owns the handler; pointers obtained from Handler() end with it. Copying is deleted
// in the class, so it is not deleted twice.
ConstraintSession::~ConstraintSession() { delete handler_; }

ConstraintSession::Outcome ConstraintSession::ChangeOption(const std::string& feature, const std::string& option) {
  Outcome outcome;
  // Taken before the action, as the manager is changed in place and the old options could not be
  // read afterwards.
  const std::unique_ptr<Qvpf::SettingsMap> before = manager_.CreateSettingsMap();
  std::u16string stringModule;
  facade_.QueryResourceOption("String", stringModule);
  RecordingCreator creator(&facade_, stringModule, &outcome.messages);
  outcome.applied = facade_.ChangeOptionByAction(feature, option, handler_, &creator);
  const std::unique_ptr<Qvpf::SettingsMap> after = manager_.CreateSettingsMap();
  // Walks the later settings, so a feature present only in the earlier ones gives no entry.
  // Options that the action changed along with the requested one are listed too.
  for (const auto& [name, value] : *after) {
    const auto was = before->find(name);
    if (was != before->end() && was->second == value) continue;
    outcome.changes.push_back({name, was == before->end() ? "-" : was->second, value});
  }
  return outcome;
}

}  // namespace prnhost
