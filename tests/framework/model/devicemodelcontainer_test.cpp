/*
 * Tests a container with one slot each for a plug-in, a public and a core device model, and the
 * flags that result from customization words. Spy models placed in the slots write each forwarded
 * call and each destruction to a shared log, so a test can tell whether a bind reached the model
 * already there. Much turns on ownership: a filled slot keeps its model, and a refused model stays
 * with the caller.
 */
#include "framework/model/devicemodelcontainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/model/customizestate.h"
#include "framework/model/devicemodel_core.h"
#include "framework/model/devicemodel_public.h"

namespace {

using Qvpf::CDeviceModel;
using Qvpf::CDeviceModelContainer;

// Records what the container hands to a model and when it is destroyed.
struct SpyLog {
  std::vector<std::string> calls;
  int destroyed = 0;
};

class SpyModel : public CDeviceModel {
 public:
  explicit SpyModel(SpyLog& log) : m_log(log) {}
  ~SpyModel() override { ++m_log.destroyed; }

  void SetPublicDevmode(DEVMODEW*) override { m_log.calls.push_back("public"); }
  void SetPrivateDevmode(Qvpf::PrivateDevmode* privateDevmode) override {
    m_log.calls.push_back("private");
    lastPrivate = privateDevmode;
  }
  void SetCoreHelperPS(IPrintCoreHelperPS*) override { m_log.calls.push_back("ps"); }
  void SetCoreHelperUni(IPrintCoreHelperUni*) override { m_log.calls.push_back("uni"); }

  Qvpf::PrivateDevmode* lastPrivate = nullptr;

 private:
  // Held by reference and written to even while the spy is being destroyed, so the log must be
  // declared before the container that owns the spies.
  SpyLog& m_log;
};

// A model of its own kind at an index, for the cases that need one there.
SpyModel* Insert(CDeviceModelContainer& container, Qvpf::ModelIndex index, SpyLog& log) {
  std::unique_ptr<CDeviceModel> model = std::make_unique<SpyModel>(log);
  // Taken before the hand-over, because SetModel empties the caller's pointer on success. The
  // container then owns the spy, so the returned pointer is good only until the container deletes
  // it.
  auto* spy = static_cast<SpyModel*>(model.get());
  EXPECT_TRUE(container.SetModel(index, model));
  EXPECT_EQ(model, nullptr);
  return spy;
}

// Whichever call comes first decides the kind of the core model; later create or bind calls of the
// other kind neither replace it nor change IsUnidrvCore. Binding a null helper to an empty
// container still makes a model.
TEST(DeviceModelContainerTest, CoreModelKeepsTheKindItWasMadeWith) {
  CDeviceModelContainer container;
  EXPECT_FALSE(container.IsUnidrvCore());
  container.CreateGpdModel(nullptr);
  CDeviceModel* gpd = container.GetModel(Qvpf::kModelCore);
  ASSERT_NE(dynamic_cast<Qvpf::CDeviceModel_Gpd*>(gpd), nullptr);
  EXPECT_TRUE(container.IsUnidrvCore());

  container.CreatePpdModel(nullptr);
  container.BindCoreHelperPS(nullptr);
  EXPECT_EQ(container.GetModel(Qvpf::kModelCore), gpd);
  EXPECT_TRUE(container.IsUnidrvCore());

  CDeviceModelContainer ps;
  ps.BindCoreHelperPS(nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CDeviceModel_Ppd*>(ps.GetModel(Qvpf::kModelCore)), nullptr);
  EXPECT_FALSE(ps.IsUnidrvCore());
  ps.CreateGpdModel(nullptr);
  EXPECT_FALSE(ps.IsUnidrvCore());

  CDeviceModelContainer uni;
  uni.BindCoreHelperUni(nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CDeviceModel_Gpd*>(uni.GetModel(Qvpf::kModelCore)), nullptr);
  EXPECT_TRUE(uni.IsUnidrvCore());
}

TEST(DeviceModelContainerTest, BindReachesThePresentModel) {
  SpyLog log;
  CDeviceModelContainer container;
  SpyModel* plugIn = Insert(container, Qvpf::kModelPlugIn, log);
  Insert(container, Qvpf::kModelCore, log);
  Insert(container, Qvpf::kModelPublic, log);

  DEVMODEW devmode = {};
  BYTE privateSection[64] = {};
  container.BindPublicDevmode(&devmode);
  container.BindPrivateDevmode(privateSection);
  container.BindCoreHelperPS(nullptr);
  container.BindCoreHelperUni(nullptr);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"public", "private", "ps", "uni"}));
  EXPECT_EQ(plugIn->lastPrivate, privateSection);
  // The core slot holds a spy and not a GPD model, so binding the Uni helper does not turn the
  // answer to true.
  EXPECT_FALSE(container.IsUnidrvCore());
}

TEST(DeviceModelContainerTest, BindWithoutModel) {
  CDeviceModelContainer container;
  BYTE privateSection[64] = {};
  // A private bind is dropped when there is no plug-in model, whereas a public bind makes the
  // model it needs.
  container.BindPrivateDevmode(privateSection);
  EXPECT_EQ(container.GetModel(Qvpf::kModelPlugIn), nullptr);

  DEVMODEW devmode = {};
  container.BindPublicDevmode(&devmode);
  auto* model = dynamic_cast<Qvpf::CDeviceModel_public*>(container.GetModel(Qvpf::kModelPublic));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->BoundDevmode(), &devmode);

  // A second bind rebinds the same model.
  DEVMODEW other = {};
  container.BindPublicDevmode(&other);
  EXPECT_EQ(container.GetModel(Qvpf::kModelPublic), model);
  EXPECT_EQ(model->BoundDevmode(), &other);
  container.CreatePublicModel(&devmode);
  // Creating is not binding: with a model present, CreatePublicModel leaves both the model and its
  // current DEVMODE alone.
  EXPECT_EQ(model->BoundDevmode(), &other);
}

TEST(DeviceModelContainerTest, SecondPlugInModelKeepsTheFirstButTakesTheNewPrivateDevmode) {
  SpyLog log;
  CDeviceModelContainer container;
  SpyModel* first = Insert(container, Qvpf::kModelPlugIn, log);
  BYTE privateSection[64] = {};
  // Index 0 is taken, so no description model is constructed (it would
  // throw without a description).
  container.CreatePlugInModel(nullptr, privateSection, nullptr);
  EXPECT_EQ(container.GetModel(Qvpf::kModelPlugIn), first);
  EXPECT_EQ(first->lastPrivate, privateSection);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"private"}));
}

TEST(DeviceModelContainerTest, ThrowingPlugInModelLeavesTheIndexEmpty) {
  CDeviceModelContainer container;
  BYTE privateSection[64] = {};
  // With the slot empty the description model is constructed, and its exception passes through to
  // the caller.
  EXPECT_THROW(container.CreatePlugInModel(nullptr, privateSection, nullptr), std::invalid_argument);
  EXPECT_EQ(container.GetModel(Qvpf::kModelPlugIn), nullptr);
}

TEST(DeviceModelContainerTest, SetModelOnOccupiedIndexLeavesTheModelWithTheCaller) {
  SpyLog log;
  CDeviceModelContainer container;
  SpyModel* first = Insert(container, Qvpf::kModelPublic, log);

  std::unique_ptr<CDeviceModel> second = std::make_unique<SpyModel>(log);
  CDeviceModel* secondRaw = second.get();
  EXPECT_FALSE(container.SetModel(Qvpf::kModelPublic, second));
  EXPECT_EQ(second.get(), secondRaw);
  EXPECT_EQ(container.GetModel(Qvpf::kModelPublic), first);

  // Indexes outside the three are never taken.
  EXPECT_FALSE(container.SetModel(3, second));
  EXPECT_FALSE(container.SetModel(-1, second));
  EXPECT_EQ(container.GetModel(3), nullptr);
  EXPECT_EQ(second.get(), secondRaw);
  second.reset();
  // Only the refused spy has died, through the caller's reset; the first still belongs to the
  // container.
  EXPECT_EQ(log.destroyed, 1);
}

TEST(DeviceModelContainerTest, DeleteModelsAndDestructionDeleteEveryModel) {
  SpyLog log;
  {
    CDeviceModelContainer container;
    Insert(container, Qvpf::kModelPlugIn, log);
    Insert(container, Qvpf::kModelPublic, log);
    container.DeleteModels();
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(container.GetModel(Qvpf::kModelPlugIn), nullptr);
    EXPECT_EQ(container.GetModel(Qvpf::kModelPublic), nullptr);

    // After DeleteModels an index can be filled again.
    Insert(container, Qvpf::kModelCore, log);
  }
  // Two from DeleteModels and one from the container's own destruction at the end of the block; a
  // higher count would mean that a model was deleted twice.
  EXPECT_EQ(log.destroyed, 3);
}

struct CustomizeCase {
  std::vector<std::string> words;
  uint16_t flags;
};

TEST(CustomizeStateTest, ParseCustomizeFlag) {
  // DefaultOption adds 2 and NotChange adds 6, but None after DefaultOption leaves 1, so the order
  // counts: None then DefaultOption gives 1 + 2 = 3, the reverse gives 1. Words are matched whole
  // and in exact case; others add nothing.
  const CustomizeCase cases[] = {
      {{}, 0},
      {{"NotChange"}, 6},
      {{"DefaultOption"}, 2},
      {{"None"}, 1},
      {{"DefaultOption", "None"}, 1},
      {{"None", "DefaultOption"}, 3},
      {{"None", "NotChange"}, 7},
      {{"DefaultOption", "NotChange"}, 6},
      {{"notchange"}, 0},
      {{"NOTCHANGE"}, 0},
      {{"NotChange "}, 0},
      {{"Default"}, 0},
      {{""}, 0},
      {{"NotChange", "Other"}, 6},
  };
  for (const CustomizeCase& c : cases) {
    Qvpf::CCustomizeState state;
    for (const std::string& word : c.words) state.ParseCustomizeFlag(word);
    // The brackets keep an empty word and a trailing blank visible in the failure message.
    std::string joined;
    for (const std::string& word : c.words) joined += "[" + word + "]";
    EXPECT_EQ(state.Flags(), c.flags) << joined;
  }
  Qvpf::CCustomizeState state;
  Qvpf::ParseCustomizeFlag(state, "NotChange");
  EXPECT_TRUE(state.IsLocked());
  EXPECT_TRUE(state.HasCustomizedDefault());
}

}  // namespace
