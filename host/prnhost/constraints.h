// What the user-interface plug-in builds around a manager to change options
// under the constraints: the data-manager facade with the description's
// layout, the model's resources and a constraint handler of its own, and a
// message creator that remembers which messages the actions asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/description/resourcehandler.h"
#include "framework/manager/devicemodelmgr.h"
#include "ui/display/layout/layouthandler.h"

namespace prnhost {

class ConstraintSession {
 public:
  // The manager must be initialised, and outlive the session.
  explicit ConstraintSession(Qvpf::CDeviceModelMgr& manager);
  ~ConstraintSession();
  ConstraintSession(const ConstraintSession&) = delete;
  ConstraintSession& operator=(const ConstraintSession&) = delete;

  Qvpf::CDataMgr& Facade() { return facade_; }
  Qvpf::ICstHandler* Handler() { return handler_; }

  struct Change {
    std::string feature;
    std::string before;  // "-" when the feature had no value
    std::string after;
  };
  struct Outcome {
    bool applied = false;
    std::vector<Change> changes;        // every listed feature whose option changed
    std::vector<std::string> messages;  // the numbers of the messages made, in order ("07", "113")
  };
  // The user's change of one option, as the property pages make it: the
  // action of the candidate's kind, with its messages.
  Outcome ChangeOption(const std::string& feature, const std::string& option);

 private:
  Qvpf::CDeviceModelMgr& manager_;
  Qvpf::CLayoutHandler layout_;
  std::unique_ptr<Qvpf::CResourceHandler> resources_;
  Qvpf::ICstHandler* handler_ = nullptr;
  Qvpf::CDataMgr facade_;
};

}  // namespace prnhost
