// Favorites files: what the writer writes and in which order, what the
// reader takes from files that come from elsewhere, and the check that a
// file belongs to this printer's model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "framework/util/storedpassword.h"
#include "platform/internal.h"
#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/favorites/edit/favoritecommit.h"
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
  // Not a stored form: dropped and told, never taken as the passcode.
  EXPECT_EQ(read.values.count("SecurePrintPasscode"), 0u);
  ASSERT_EQ(file.DroppedSecrets().size(), 1u);
  EXPECT_EQ(file.DroppedSecrets().front().first, "SecurePrintPasscode");
  EXPECT_EQ(read.values["Feature_With_A_Long_Name_149"], u"149");
}

// Read in one pass, the file still answers as the profile functions would:
// keys without regard to case, a quoted header value out of its quotes,
// comments and blank lines passed over, and of two sections whose names
// differ only in case the first one's value for both.
TEST_F(FavoriteFileTest, OnePassReadingAnswersAsTheProfileFunctions) {
  WriteRaw("; written elsewhere\r\n[Header]\r\n model name = \"QV Color MFP C4510 PS\" \r\nSEL NAME=Mine\r\n"
           "[Sel Comment]\r\n; not a line\r\nString1=a\r\n\r\nString2=b\r\n[MultipleUp]\r\n; c\r\nKeyword=4Up\r\n"
           "[multipleup]\r\nKeyword=6Up\r\n[Copies]\r\n\r\n  Keyword =  3 \r\n");
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  EXPECT_TRUE(file.IsFileForThisModel());
  Qvpf::FavoriteEntry read;
  ASSERT_TRUE(file.ReadFavoriteFile(read));
  EXPECT_EQ(read.currentName, u"Mine");
  EXPECT_EQ(read.comment, u"a\r\nb");
  EXPECT_EQ(read.values["MultipleUp"], u"4Up");
  EXPECT_EQ(read.values["multipleup"], u"4Up");
  EXPECT_EQ(read.values["Copies"], u"3");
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

// A file that names the store's own values as features: read, they stay
// out of the favorite, and an entry that holds them is committed without
// them, so the favorite keeps its place and comment and can be deleted.
TEST_F(FavoriteFileTest, TheStoresOwnNamesAreNoFeatures) {
  WriteRaw(Header("Sneaky") + "[Order]\r\nKeyword=99\r\n[comment]\r\nKeyword=taken\r\n" +
           "[DriverVersion]\r\nKeyword=1.0\r\n[Copies]\r\nKeyword=3\r\n");
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  auto read = std::make_unique<Qvpf::FavoriteEntry>();
  ASSERT_TRUE(file.ReadFavoriteFile(*read));
  EXPECT_EQ(read->values, (std::map<std::string, std::u16string>{{"Copies", u"3"}}));

  Qvpf::CFavoriteDataCache cache(&facade_);
  const size_t before = cache.Entries().size();
  read->values["Order"] = u"99";
  read->values["COMMENT"] = u"taken";
  read->values["NoSuchFeature"] = u"x";
  read->comment = u"mine";
  cache.Append(std::move(read));
  Qvpf::CommitFavorites(cache);
  Qvpf::CUICmd_Favorite store(&facade_);
  const std::vector<std::u16string> names = store.ReadNames();
  ASSERT_EQ(names.size(), before + 1);
  EXPECT_EQ(names.back(), u"Sneaky");
  EXPECT_EQ(Read(u"Sneaky", u"Order"), Qvpf::Utf8ToWide(std::to_string(before)));
  EXPECT_EQ(Read(u"Sneaky", u"Comment"), u"mine");
  EXPECT_EQ(Read(u"Sneaky", u"Copies"), u"3");
  EXPECT_EQ(Read(u"Sneaky", u"NoSuchFeature"), u"<none>");
  // The store itself refuses them too.
  EXPECT_FALSE(store.WriteValue(u"Sneaky", "order", u"5"));
  EXPECT_FALSE(store.DeleteStoredValue(u"Sneaky", "Comment"));
  EXPECT_TRUE(store.DeleteFavorite(u"Sneaky"));
  EXPECT_EQ(store.ReadNames().size(), before);
}

// A large file is read in one pass (it took minutes when each section was
// asked of the file on its own); a file cut short after any of its lines
// reads what it still holds or is refused, and never more.
TEST_F(FavoriteFileTest, LargeAndTruncatedFilesReadInOnePass) {
  std::string text = Header();
  for (int i = 0; i < 20000; ++i) text += "[Feature" + std::to_string(i) + "]\r\nKeyword=" + std::to_string(i) + "\r\n";
  WriteRaw(text);
  Qvpf::CFavoriteINIFileInfo file(kFile, &facade_);
  Qvpf::FavoriteEntry read;
  ASSERT_TRUE(file.ReadFavoriteFile(read));
  EXPECT_EQ(read.values.size(), 20000u);
  EXPECT_EQ(read.values["Feature19999"], u"19999");

  const std::string small = Header() + "[Sel Comment]\r\nString1=a\r\nString2=b\r\n[Copies]\r\nKeyword=3\r\n" +
                            "[MultipleUp]\r\nKeyword=4Up\r\n";
  for (size_t cut = small.find('\n'); cut != std::string::npos; cut = small.find('\n', cut + 1)) {
    for (size_t end : {cut - 1, cut + 1}) {  // inside the line break, and after it
      WriteRaw(small.substr(0, end));
      Qvpf::FavoriteEntry part;
      const bool ok = file.ReadFavoriteFile(part);
      const std::string kept = small.substr(0, end);
      SCOPED_TRACE(kept);
      // The name is whole once its line is; a section without its entry
      // refuses the file.
      const bool named = kept.find("Sel Name=Mine") != std::string::npos;
      const bool copiesOpen = kept.find("[Copies]") != std::string::npos && kept.find("Keyword=3") == std::string::npos;
      const bool upOpen = kept.find("[MultipleUp]") != std::string::npos && kept.find("Keyword=4") == std::string::npos;
      const bool commentOpen = kept.find("[Sel Comment]") != std::string::npos && kept.find("String1") == std::string::npos;
      EXPECT_EQ(ok, named && !copiesOpen && !upOpen && !commentOpen);
      if (!ok) continue;
      for (const auto& [feature, value] : part.values) EXPECT_TRUE(feature == "Copies" || feature == "MultipleUp") << feature;
      if (part.values.count("Copies")) {
        EXPECT_EQ(part.values["Copies"], u"3");
      }
    }
  }
}

}  // namespace
