// Favorites files: what the writer writes and in which order, what the
// reader takes from files that come from elsewhere, and the check that a
// file belongs to this printer's model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/util/storedpassword.h"
#include "platform/internal.h"
#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/favoriteentry.h"
#include "ui/favorites/favoriteinifileinfo.h"

namespace {

namespace fs = std::filesystem;

class FavoriteFileTest : public favtest::FavoritesTest {
 protected:
  void SetUp() override {
    FavoritesTest::SetUp();
    fs::create_directories(qvplat::HostPath(kFolder));
  }
  std::string HostFile() { return qvplat::HostPath(kFile); }
  // The file's text (UTF-16 with its mark, or ANSI) as UTF-8.
  std::string FileText() {
    std::ifstream in(HostFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return bytes;
    std::u16string wide((bytes.size() - 2) / 2, u'\0');
    std::memcpy(wide.data(), bytes.data() + 2, wide.size() * 2);
    return Qvpf::WideToUtf8(wide);
  }
  void WriteRaw(const std::string& text) { std::ofstream(HostFile(), std::ios::binary) << text; }
  std::string Header(const std::string& name = "Mine") {
    return "[Header]\r\nModel Name=QV Color MFP C4510 PS\r\nSel Name=" + name + "\r\n";
  }
  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(qvplat::HostPath(kFolder))) names.push_back(e.path().filename());
    return names;
  }

  const std::u16string kFolder = u"C:\\favorites";
  const std::u16string kFile = u"C:\\favorites\\mine.kvt";
};

TEST_F(FavoriteFileTest, WritesInSectionOrderAndReadsBack) {
  Qvpf::FavoriteEntry entry;
  entry.currentName = u"M\u00fcller \u4e2d";  // outside the ANSI code page too
  entry.comment = u"a\r\nb";
  entry.values = {{"SecurePrintPasscode", u"1234"}, {"MultipleUp", u"4Up"}, {"Copies", u"3"}};
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  ASSERT_TRUE(file.WriteFavoriteFile(entry));
  const std::string text = FileText();
  const std::string scrambled = Qvpf::EncodeStoredPassword("1234");
  const char* order[] = {"[Header]", "Model Name=QV Color MFP C4510 PS", "DRVVersion=", "Lang=",
                         "Sel Name=",  "[Sel Comment]", "String1=a", "String2=b", "[Copies]", "Keyword=3",
                         "[MultipleUp]", "Keyword=4Up", "[SecurePrintPasscode]"};
  size_t at = 0;
  for (const char* part : order) {
    const size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << "\n" << text;
    at = found;
  }
  EXPECT_NE(text.find("Keyword=" + scrambled), std::string::npos);
  EXPECT_EQ(text.find("1234"), std::string::npos);
  EXPECT_EQ(text.find("CustomizeID"), std::string::npos);

  EXPECT_TRUE(file.IsFileForThisModel());
  Qvpf::FavoriteEntry read;
  ASSERT_TRUE(file.ReadFavoriteFile(read));
  EXPECT_TRUE(read.fromFile);
  EXPECT_EQ(read.currentName, entry.currentName);
  EXPECT_EQ(read.loadedName, entry.currentName);
  EXPECT_EQ(read.comment, entry.comment);
  EXPECT_EQ(read.values, entry.values);
}

TEST_F(FavoriteFileTest, AnEmptyCommentIsOneEmptyLine) {
  Qvpf::FavoriteEntry entry;
  entry.currentName = u"Mine";
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  ASSERT_TRUE(file.WriteFavoriteFile(entry));
  EXPECT_NE(FileText().find("[Sel Comment]\r\nString1=\r\n"), std::string::npos) << FileText();
  Qvpf::FavoriteEntry read;
  ASSERT_TRUE(file.ReadFavoriteFile(read));
  EXPECT_EQ(read.comment, u"");
}

// A failed export leaves no part of a file: an earlier file stays whole and
// no temporary file is left behind.
TEST_F(FavoriteFileTest, AFailedExportLeavesTheOldFile) {
  WriteRaw("old");
  Qvpf::FavoriteEntry entry;
  entry.currentName = u"Mine";
  entry.values = {{"Copies", u"3"}, {"HeaderFooterText", u"two\r\n[Header]"}};
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  EXPECT_FALSE(file.WriteFavoriteFile(entry));
  EXPECT_EQ(FileText(), "old");
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"mine.kvt"});
}

// Files come from elsewhere: whatever their sections hold, each is read
// whole, and the file's rest is read past a section that holds no entry.
TEST_F(FavoriteFileTest, ReadsWhatOtherFilesHold) {
  std::string text = Header(std::string(40, 'n')) + "[Sel Comment]\r\nLine2=b\r\nLine1=a\r\n" +
                     "[MultipleUp]\r\nOther=4Up\r\nKeyword=6Up\r\n" + "[Odd]\r\nno equals sign\r\nKeyword=x\r\n" +
                     "[HeaderFooterText]\r\nKeyword=" + std::string(5000, 't') + "\r\n" +
                     "[SecurePrintPasscode]\r\nKeyword=7\r\n";
  for (int i = 0; i < 150; ++i) text += "[Feature_With_A_Long_Name_" + std::to_string(i) + "]\r\nKeyword=" + std::to_string(i) + "\r\n";
  WriteRaw(text);
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  Qvpf::FavoriteEntry read;
  ASSERT_TRUE(file.ReadFavoriteFile(read));
  // Cut to the name box's 32 bytes.
  EXPECT_EQ(read.currentName, std::u16string(32, u'n'));
  EXPECT_EQ(read.comment, u"b\r\na");
  EXPECT_EQ(read.values["MultipleUp"], u"4Up");
  EXPECT_EQ(read.values.count("Odd"), 0u);
  EXPECT_EQ(read.values["HeaderFooterText"].size(), 5000u);
  EXPECT_EQ(read.values["SecurePrintPasscode"], u"7");  // does not decode: as it stands
  EXPECT_EQ(read.values["Feature_With_A_Long_Name_149"], u"149");
}

TEST_F(FavoriteFileTest, RefusesFilesWithoutAFavorite) {
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  for (const std::string& text : {std::string("[Header]\r\nModel Name=x\r\n"), Header() + "[Copies]\r\n",
                                  std::string()}) {
    WriteRaw(text);
    Qvpf::FavoriteEntry read;
    EXPECT_FALSE(file.ReadFavoriteFile(read)) << text;
  }
}

TEST_F(FavoriteFileTest, OnlyThisModelsFilesPass) {
  const struct {
    std::string header;
    bool ours;
  } cases[] = {
      {"Model Name=QV Color MFP C4510 PS", true},
      {"Model Name=QV Color MFP C4510 PS Plus", false},
      {"Model Name=QV Color MFP C4510", false},
      {"Model Name=qv color mfp c4510 ps", false},
      {"Model Name=QV Color MFP C4510 PS\r\nCustomizeID=1234", false},  // from a customized driver
      {"CustomizeID=", false},
  };
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  for (const auto& c : cases) {
    WriteRaw("[Header]\r\n" + c.header + "\r\nSel Name=Mine\r\n");
    EXPECT_EQ(file.IsFileForThisModel(), c.ours) << c.header;
  }
  std::u16string id = u"x";
  EXPECT_FALSE(file.GetCustomizeId(id));
  EXPECT_EQ(id, u"");
}

TEST_F(FavoriteFileTest, SeparatorLocationsJoinTheNonZeroValues) {
  Qvpf::CFavoriteDataCache cache(&facade_);
  auto entry = std::make_unique<Qvpf::FavoriteEntry>();
  entry->currentName = u"File";
  entry->fromFile = true;
  entry->values = {{"SeparatorLocation01", u"3"}, {"SeparatorLocation02", u"0"}, {"SeparatorLocation03", u"12"}};
  cache.Append(std::move(entry));
  cache.SetSelectedIndex(3);
  const std::vector<std::string> features = {"SeparatorLocation01", "SeparatorLocation02", "SeparatorLocation03",
                                             "SeparatorLocation04"};
  EXPECT_EQ(Qvpf::CFavoriteINIFileInfo::JoinSeparatorLocations(features, cache), u"3,12");
  cache.SetSelectedIndex(0);
  EXPECT_EQ(Qvpf::CFavoriteINIFileInfo::JoinSeparatorLocations(features, cache), u"");
}

}  // namespace
