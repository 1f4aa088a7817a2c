// The details tree's help: the page's topic is kept, and the help file is
// the one the sheet answers when help is asked for.
#include <gtest/gtest.h>

#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/treeviewsubclass.h"

namespace {

TEST(TreeViewSubClassTest, TheHelpFileIsReadWhenHelpIsAskedFor) {
  ctrltest::TestUIInfo owner(0);
  Qvpf::CTreeViewSubClass tree;
  EXPECT_TRUE(tree.GetHelpPath().empty());
  tree.SetHelpTopic(&owner, "advanced.htm");
  EXPECT_EQ(tree.GetHelpPath(), u"::advanced.htm");  // no help file: the topic alone
  owner.helpFile = u"C:\\help\\model.chm";
  EXPECT_EQ(tree.GetHelpPath(), u"C:\\help\\model.chm::advanced.htm");
  tree.SetHelpTopic(&owner, "");
  EXPECT_EQ(tree.GetHelpPath(), u"C:\\help\\model.chm");
}

}  // namespace
