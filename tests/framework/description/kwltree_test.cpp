#include "framework/description/kwltree.h"
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/description/bufferedfile.h"
#include "framework/description/compileddescription.h"
#include "tests/framework/description/description_test_util.h"
#include "tests/support/platform_fixture.h"

namespace {

using desctest::DescriptionTest;
using desctest::Dump;
using desctest::DumpCompiled;
using Qvpf::CKwlTree;
using Qvpf::CompiledDescription;

class KwlTreeTest : public DescriptionTest {};

struct ParseCase {
  const char* name;
  std::string text;
  std::string tree;
};

// The statement reader, comments, macros and the merge rules, each case a
// whole file and the tree it gives.
const std::vector<ParseCase>& StatementCases() {
  static const std::vector<ParseCase> cases = {
      {"keyword without blank is ignored", "*A:value\n*B: b\n", "*B:=b"},
      {"keyword alone has an empty value", "*A:\n", "*A:="},
      {"only the first word is kept", "*A: one two three\n", "*A:=one"},
      {"quoted value keeps blanks and line ends", "*A: \"two words\nand a line\"\n", "*A:=two words\nand a line"},
      {"word then quote is two tokens", "*A: word\"quoted\"\n", "*A:=word"},
      {"blanks inside parentheses are dropped", "*Constraint: LIST( A.x , B ,\tC.y )\n",
       "*Constraint:=LIST(A.x,B,C.y)"},
      {"word directly followed by parentheses", "*A: f(a, b) tail\n", "*A:=f(a,b)"},
      {"parenthesised value ends its token", "*A: (x y)z\n", "*A:=(xy)"},
      {"tab separates", "*A:\tv\n", "*A:=v"},
      {"carriage returns alone end lines", "*A: v\r*B: w\r", "*A:=v;*B:=w"},
      {"unbalanced quote runs to the end", "*A: \"x\n*B: y\n", "*A:=x\n*B: y\n"},
      {"comment marks inside quotes are text", "*A: \"a // b *% c\"\n", "*A:=a // b *% c"},
      {"last definition wins", "*K: 1\n*K: 2\n", "*K:=2"},
      {"same feature merges", "*Feature: F\n{\n*A: 1\n}\n*Feature: F\n{\n*B: 2\n}\n", "*Feature:=F{*A:=1;*B:=2}"},
      {"different features stay apart", "*Feature: F\n{\n}\n*Feature: G\n{\n}\n", "*Feature:=F{};*Feature:=G{}"},
      {"repeated tab keeps the later block", "*Tab: T\n{\n*A: 1\n}\n*Tab: T\n{\n*B: 2\n}\n", "*Tab:=T{*B:=2}"},
      {"block keyword without block is not replaced", "*Constraint: LIST(a)\n*Constraint: LIST(b)\n",
       "*Constraint:=LIST(a);*Constraint:=LIST(b)"},
      {"entry with block and the same value is refilled", "*X: a\n{\n*A: 1\n}\n*X: a\n{\n*B: 2\n}\n", "*X:=a{*B:=2}"},
      {"entry with block and another value is appended", "*X: a\n{\n*A: 1\n}\n*X: b\n", "*X:=a{*A:=1};*X:=b"},
      {"second block continues the list", "*F: x\n{\n*A: 1\n}\n{\n*B: 2\n}\n", "*F:=x{*A:=1;*B:=2}"},
      {"second block finds the first one's entries", "*F: x\n{\n*A: 1\n*O: \"o\"\n}\n{\n*A: 2\n*O: \"o\"\n}\n",
       "*F:=x{*A:=2;*O:=o}"},
      {"entry is found by the value it was given", "*X: a\n*X: b\n{\n*A: 1\n}\n*X: b\n{\n*B: 2\n}\n", "*X:=b{*B:=2}"},
      {"brace at the end of an entry line", "*F: x {\n*A: 1 }\n", "*F:=x{*A:=1}"},
      {"macro replaces whole pieces", "#DEFINE M Text\n#DEFINE M Other\n*A: M.x.M\n*B: xM.M..M\n",
       "*A:=Text.x.Text;*B:=xM.Text..Text"},
      {"macro without a name replaces empty pieces", "#DEFINE \"\" E\n*A: a..b\n*B:\n*C: c.\n*D: d\n",
       "*A:=a.E.b;*B:=E;*C:=c.E;*D:=d"},
      {"macro names in keywords stay", "#DEFINE M Text\n*M: M\n", "*M:=Text"},
      {"comment after an entry takes the next line (LF)", "*A: v // c\n*B: w\n*C: z\n", "*A:=v;*C:=z"},
      {"comment line drops the whole next line", "*A: v\n*%\n*B: w\n*C: z\n", "*A:=v;*C:=z"},
      {"comment after an entry with CRLF", "*A: v // c\r\n*B: w\r\n", "*A:=v;*B:=w"},
      {"comment mark right before CRLF", "//\r\n*B: w\r\n", "*B:=w"},
      {"block before any entry hangs below the head", "{\n*A: 1\n}\n*B: 2\n", "^{*A:=1};*B:=2"},
      {"block inside a block hangs below the head", "*F: x\n{\n{\n*A: 1\n}\n*B: 2\n}\n", "*F:=x{^{*A:=1};*B:=2}"},
      {"fourth token with a quote ends at the line end", "*A: b c\"d e\n*B: f\n", "*A:=b;*B:=f"},
      {"unknown statements are ignored", "word\n*A: 1 2 3 4 5\n", "*A:=1"},
      // A comment that runs into the end of the file appends nothing.
      {"comment at the end without line end", "*A: v // c", "*A:=v"},
      {"comment right after a value at the end", "*A: v//c", "*A:=v"},
      {"comment right after a keyword at the end", "*A:*% c", "*A:="},
      // The current node is not the last of its list, and two entries have
      // the same keyword and value.
      {"merges from an earlier entry", "*X: 1\n{\n*A: 1\n}\n*X: 3\n{\n*A: 1\n}\n*X: 1\n*X: 3\n*X: 5\n*X: 3\n{\n*B: 2\n}\n",
       "*X:=3{*B:=2};*X:=3{*A:=1}"},
      {"feature merged between others", "*Feature: A\n*Feature: B\n*Feature: A\n{\n*O: 1\n}\n*K: 1\n*Feature: C\n*K: 2\n",
       "*Feature:=A{*O:=1};*Feature:=B;*K:=2;*Feature:=C"},
  };
  return cases;
}

TEST_F(KwlTreeTest, StatementsCommentsAndMerges) {
  for (const auto& c : StatementCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseDump(c.text), c.tree);
  }
}

// Long sibling lists are searched through an index: every case gives the
// same tree behind forty other entries as it does alone.
TEST_F(KwlTreeTest, LongListsMergeAsShortOnes) {
  std::string padding;
  std::string paddingTree;
  for (int i = 0; i < 40; ++i) {
    padding += "*Pad" + std::to_string(i) + ": p\n";
    paddingTree += "*Pad" + std::to_string(i) + ":=p;";
  }
  for (const auto& c : StatementCases()) {
    if (c.tree.empty() || c.tree[0] == '^') continue;  // a block below the head stays in front
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseDump(padding + c.text), paddingTree + c.tree);
  }
}

// Statements are read straight from the input buffer when they lie wholly
// in it, and character by character otherwise: a statement that crosses the
// end of a buffer block gives the same tree wherever it is cut.
TEST_F(KwlTreeTest, StatementsAcrossBufferBlocks) {
  const std::string tail =
      "*A: \"quoted\nvalue\" two three four\n*Feature: F {\n*B: x*y // the comment takes the next line\n*Lost: 1\n"
      "*C: (a, b)\n}\n*D: v*\n*E: w/\n";
  const std::string expected = "*A:=quoted\nvalue;*Feature:=F{*B:=x*y;*C:=(a,b)};*D:=v*;*E:=w/";
  for (size_t cut = 0; cut < tail.size(); ++cut) {
    SCOPED_TRACE(cut);
    // The padding entry ends so that the block boundary falls `cut` bytes
    // into the tail.
    const std::string pad = "*Pad: " + std::string(Qvpf::CQvBufferedFile::kBlockSize - 7 - cut, 'x') + "\n";
    ASSERT_EQ(pad.size() + cut, Qvpf::CQvBufferedFile::kBlockSize);
    const std::string tree = ParseDump(pad + tail);
    EXPECT_EQ(tree.substr(tree.find(';') + 1), expected);
  }
}

TEST_F(KwlTreeTest, BlockErrors) {
  const ParseCase cases[] = {
      {"close brace at top level", "*A: 1\n}\n", "too many close braces"},
      {"file ends inside a block", "*F: x\n{\n*A: 1\n", "lack of close brace"},
      {"brace pushed back as the last byte is lost", "*F: x\n{\n*A: 1 }", "lack of close brace"},
      {"brace right after the value as the last byte", "*F: x\n{\n*A: 1}", "lack of close brace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseError(c.text), c.tree);
  }
}

// Each block error names the line it was found on, counted through quoted
// values that span lines, comments and the lines of an included file.
TEST_F(KwlTreeTest, BlockErrorsGiveTheirLine) {
  struct LineCase {
    const char* name;
    std::string text;
    std::string file;
    size_t line;
  };
  Write("inc.kwi", "*A: 1\n\n}\n");
  const LineCase cases[] = {
      {"close brace on line 2", "*A: 1\n}\n", "main.kwl", 2},
      {"after a quoted value of three lines", "*A: \"x\ny\nz\"\n*B: 2\n}\n", "main.kwl", 5},
      {"after comments and blank lines", "*% one\n// two\n\n  }\n", "main.kwl", 4},
      {"carriage returns and line feeds", "*A: 1\r\n*B: 2\r\n}\r\n", "main.kwl", 3},
      {"inside an included file", "*F: x\n#INCLUDE inc.kwi\n", "inc.kwi", 3},
      {"a block left open ends at the last line", "*F: x\n{\n*A: 1\n", "main.kwl", 4},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Parse(c.text);
      ADD_FAILURE() << "no error";
    } catch (const Qvpf::CDescriptionError& e) {
      EXPECT_EQ(e.File(), PathOf(c.file));
      EXPECT_EQ(e.Line(), c.line) << e.what();
    }
  }
}

// Blocks nest up to the limit; one more is an error on its line, found
// before the rest of a deeply nested file is read.
TEST_F(KwlTreeTest, BlockDepthIsLimited) {
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "*F: x\n{\n";
    for (int i = 0; i < levels; ++i) text += "}\n";
    return text;
  };
  const int limit = CKwlTree::kMaxBlockDepth;
  EXPECT_EQ(ParseError(nested(limit)), "");
  try {
    Parse(nested(1000000));
    ADD_FAILURE() << "no error";
  } catch (const Qvpf::CDescriptionError& e) {
    EXPECT_EQ(std::string(e.what()), "blocks are nested more than " + std::to_string(limit) + " levels deep");
    EXPECT_EQ(e.Line(), static_cast<size_t>(2 * limit + 2));
  }
}

// Merging in a long list goes through the list's search index; the results
// are those of the linear search.
TEST_F(KwlTreeTest, MergesInLongLists) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "*Feature: F" + std::to_string(i) + "\n{\n*A: " + std::to_string(i) + "\n}\n";
  for (int i = 0; i < 30; ++i) text += "*K" + std::to_string(i) + ": old\n";
  text += "*Feature: F5\n{\n*B: x\n}\n*K3: new\n*Feature: F40\n{\n}\n*K29: last\n";
  auto tree = Parse(text);
  int features = 0;
  for (const Qvpf::CParseNode* n = tree->GetRoot()->GetNext(); n; n = n->GetNext()) {
    if (n->GetKeyword() == "*Feature:") {
      ++features;
      if (n->GetValue() == "F5") {
        EXPECT_EQ(Dump(n->GetChild()), "*A:=5;*B:=x");
      }
    }
    if (n->GetKeyword() == "*K3:") {
      EXPECT_EQ(n->GetValue(), "new");
    }
    if (n->GetKeyword() == "*K29:") {
      EXPECT_EQ(n->GetValue(), "last");
    }
    if (n->GetKeyword() == "*K4:") {
      EXPECT_EQ(n->GetValue(), "old");
    }
  }
  EXPECT_EQ(features, 41);
}

TEST_F(KwlTreeTest, MacrosLiveForOneFile) {
  Write("second.kwlt", "*B: M.y\n");
  auto tree = Parse("#DEFINE M mm\n*A: M.x\n");
  tree->AddFile(PathOf("second.kwlt"));
  EXPECT_EQ(Dump(tree->GetRoot()), "*A:=mm.x;*B:=M.y");
}

TEST_F(KwlTreeTest, LaterFilesMergeIntoEarlierOnes) {
  Write("second.kwlt", "*Feature: F\n{\n*DefaultOption: B\n*Option: C\n}\n*Top: 2\n");
  auto tree = Parse("*Top: 1\n*Feature: F\n{\n*DefaultOption: A\n*Option: A\n}\n");
  tree->AddFile(PathOf("second.kwlt"));
  EXPECT_EQ(Dump(tree->GetRoot()), "*Top:=2;*Feature:=F{*DefaultOption:=B;*Option:=A;*Option:=C}");
}

TEST_F(KwlTreeTest, Includes) {
  Write("sub.kwi", "*B: M\n");
  Write("sub2.kwi", "*D: 4\n");
  EXPECT_EQ(ParseDump("#DEFINE M mm\n*A: 1\n#INCLUDE sub.kwi\n*INCLUDE: sub2.kwi\n*C: 3\n"),
            "*A:=1;*B:=mm;*D:=4;*C:=3");
  // The included file's leftover character does not leak into the including file.
  Write("tail.kwi", "*B: v/x");
  EXPECT_EQ(ParseDump("#INCLUDE tail.kwi\n*A: 1\n"), "*B:=v/;*A:=1");
  // A brace after the include statement still opens a block.
  EXPECT_EQ(ParseDump("*F: f\n#INCLUDE sub2.kwi {\n*E: 5\n}\n"), "*F:=f;*D:=4{*E:=5}");
}

TEST_F(KwlTreeTest, IncludeErrors) {
  Write("a.kwi", "*A: 1\n#INCLUDE b.kwi\n");
  Write("b.kwi", "#INCLUDE A.KWI\n");
  Write("block.kwi", "*A: 1\n");
  const ParseCase cases[] = {
      {"missing include", "#INCLUDE none.kwi\n", "C:\\desc\\none.kwi is not found"},
      {"empty include name", "#INCLUDE\n", "C:\\desc\\ is not found"},
      {"include inside a block", "*F: x\n{\n#INCLUDE block.kwi\n}\n", "lack of close brace"},
      {"file includes itself", "*A: 1\n#INCLUDE main.kwl\n", "C:\\desc\\main.kwl includes itself"},
      {"include loop through others", "#INCLUDE a.kwi\n", "C:\\desc\\A.KWI includes itself"},
      {"loop through another spelling", "#INCLUDE .\\MAIN.kwl\n", "C:\\desc\\.\\MAIN.kwl includes itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseError(c.text), c.tree);
  }
  // Every file open at the time of the error was closed.
  EXPECT_TRUE(DeleteFileW(PathOf("a.kwi").c_str()));
  EXPECT_TRUE(DeleteFileW(PathOf("b.kwi").c_str()));
  EXPECT_TRUE(DeleteFileW(PathOf("main.kwl").c_str()));
}

TEST_F(KwlTreeTest, IncludeDepthIsLimited) {
  const size_t limit = CKwlTree::kMaxIncludeDepth;
  auto chain = [&](size_t levels) {
    for (size_t i = 1; i <= levels; ++i) {
      std::string text = "*L" + std::to_string(i) + ": x\n";
      if (i < levels) text += "#INCLUDE level" + std::to_string(i + 1) + ".kwi\n";
      Write("level" + std::to_string(i) + ".kwi", text);
    }
  };
  chain(limit);
  EXPECT_EQ(ParseError("#INCLUDE level1.kwi\n"), "");
  chain(limit + 1);
  EXPECT_EQ(ParseError("#INCLUDE level1.kwi\n"), "C:\\desc\\level" + std::to_string(limit + 1) +
                                                     ".kwi is included more than " + std::to_string(limit) +
                                                     " levels deep");
}

TEST_F(KwlTreeTest, MissingFirstFile) {
  try {
    CKwlTree tree(WSTR("C:\\desc\\none.kwl"));
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "C:\\desc\\none.kwl is not found");
  }
}

TEST_F(KwlTreeTest, BinaryFilesAreRecognisedByContent) {
  auto tree = Parse("*A: 1\n");
  // 44 bytes are always text, even with two zero bytes in front.
  Write("short.kwlb", std::string(44, '\0'));
  EXPECT_FALSE(tree->IsBinaryFile(PathOf("short.kwlb")));
  Write("zeros.kwl", std::string(45, '\0'));
  EXPECT_TRUE(tree->IsBinaryFile(PathOf("zeros.kwl")));
  Write("text.kwlb", "*B: a text description file longer than forty-four bytes\n");
  EXPECT_FALSE(tree->IsBinaryFile(PathOf("text.kwlb")));
  tree->AddFile(PathOf("short.kwlb"));
  tree->AddFile(PathOf("text.kwlb"));
  EXPECT_EQ(Dump(tree->GetRoot()), "*A:=1;*B:=a");
}

TEST_F(KwlTreeTest, BinaryDescriptionMergesLikeText) {
  auto binary = CompileText("*Feature: F\n{\n*Option: A\n{\n*Name: a\n}\n*Empty: e\n{\n}\n}\n*Top: bin\n");
  desctest::WriteBytes(PathOf("part.kwlb"), binary->Serialize());
  auto tree = Parse("*Top: text\n*Feature: F\n{\n*Option: B\n}\n");
  tree->AddFile(PathOf("part.kwlb"));
  EXPECT_EQ(Dump(tree->GetRoot()), "*Top:=bin;*Feature:=F{*Option:=B;*Option:=A{*Name:=a};*Empty:=e{}}");
}

// A binary description file that fails validation adds nothing and says
// why in one debug line; the files before and after it still load.
TEST_F(KwlTreeTest, InvalidBinaryDescriptionAddsNothing) {
  auto binary = CompileText("*A: 1\n*B: 2\n")->Serialize();
  binary[binary.size() - 1] = 'x';  // the pool no longer ends with a zero byte
  desctest::WriteBytes(PathOf("bad.kwlb"), binary);
  Write("after.kwl", "*C: 3\n");
  auto tree = Parse("*A: 0\n");
  std::vector<std::string> lines;
  {
    prntest::DebugCapture capture;
    tree->AddFile(PathOf("bad.kwlb"));
    lines = capture.Lines();
  }
  tree->AddFile(PathOf("after.kwl"));
  EXPECT_EQ(Dump(tree->GetRoot()), "*A:=0;*C:=3");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.back(),
            "C:\\desc\\bad.kwlb is not a valid binary description file: the string pool does not end with a zero "
            "byte\n");
  ASSERT_EQ(tree->RefusedFiles().size(), 1u);
  EXPECT_EQ(tree->RefusedFiles()[0].path, PathOf("bad.kwlb"));
  EXPECT_EQ(tree->RefusedFiles()[0].reason, "the string pool does not end with a zero byte");
}

TEST_F(KwlTreeTest, DeepNestingIsHandledWithoutRecursion) {
  // A text file may not nest that deep; the tree is built as the parser
  // builds it, entry and block by entry and block.
  const int depth = 20000;
  auto built = Parse("");
  for (int i = 0; i < depth; ++i) {
    built->AddEntry("*N:", std::to_string(i % 10));
    built->OpenBlock();
  }
  for (int i = 0; i < depth; ++i) ASSERT_TRUE(built->CloseBlock());
  auto compiled = CompiledDescription::Compile(*built);
  EXPECT_EQ(compiled->NodeCount(), 1u + 2u * depth + 1u);
  // Compiled back into a tree through a binary file, and deleted, without
  // running out of stack.
  desctest::WriteBytes(PathOf("deep.kwlb"), compiled->Serialize());
  CKwlTree tree(PathOf("deep.kwlb"));
  EXPECT_EQ(CompiledDescription::Compile(tree)->Serialize(), compiled->Serialize());
}

// An entry changed in place is found by what it holds now, in a short list
// and in a long one.
TEST_F(KwlTreeTest, SearchesFindEntriesChangedInPlace) {
  for (const int others : {0, 40}) {
    SCOPED_TRACE(others);
    std::string text;
    for (int i = 0; i < others; ++i) text += "*Pad" + std::to_string(i) + ": p\n";
    auto tree = Parse(text + "*A: old\n");
    tree->ReplaceValue("new");
    EXPECT_TRUE(tree->SeekEntry("*A:", "new"));
    EXPECT_FALSE(tree->SeekEntry("*A:", "old"));
    tree->SetKeywordAndValue("*B:", "b");
    EXPECT_TRUE(tree->SeekKeyword("*B:"));
    EXPECT_TRUE(tree->SeekEntry("*B:", "b"));
    EXPECT_FALSE(tree->SeekKeyword("*A:"));
  }
}

TEST_F(KwlTreeTest, HelpersOnTexts) {
  auto tree = Parse("");
  EXPECT_EQ(tree->GetFolder(WSTR("C:\\a\\b.kwl")), WSTR("C:\\a\\"));
  EXPECT_EQ(tree->GetFolder(WSTR("b.kwl")), WSTR(""));
  EXPECT_EQ(tree->SplitAtDots("a..b."), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_TRUE(tree->IsDotDelimited("ab.cd.ef", 3, 2));
  EXPECT_TRUE(tree->IsDotDelimited("ab.cd", 0, 2));
  EXPECT_FALSE(tree->IsDotDelimited("ab.cd", 1, 1));
  EXPECT_TRUE(tree->IsKeyword("*A:"));
  EXPECT_FALSE(tree->IsKeyword(""));
  EXPECT_TRUE(tree->UnreadChar('x'));
  EXPECT_FALSE(tree->UnreadChar('y'));
  EXPECT_EQ(tree->ReadChar(), 'x');
}

}  // namespace
