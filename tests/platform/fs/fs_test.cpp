/*
 * Runs the file layer against real files in a folder made for each test. Text mode is checked
 * against raw bytes: files are written through one side and read through the other, with stdio
 * used where an exact byte pattern is needed. The later tests cover whole-file operations, the
 * error codes of refusals, and the current folder, which belongs to the process and so has to be
 * put back.
 */
#include "platform/fs/fs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "../../support/errors.h"

namespace kq::fs {
namespace {

using test_support::error_of;

class FsTest : public ::testing::Test {
 protected:
  FsTest() {
    // mkdtemp writes the name it chose over the six X, so the template must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/kq_fs_XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The slash lets path join names by plain appending.
    dir_ += "/";
  }
  ~FsTest() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + name; }
  std::string dir_;
};


TEST_F(FsTest, TextModeWritesCrLfAndReadingDropsCr) {
  write_text(path("a.txt"), "one\ntwo\n");
  write_text(path("a.txt"), "three", /*append=*/true);
  EXPECT_EQ(read_file(path("a.txt")), "one\r\ntwo\r\nthree");
  EXPECT_EQ(read_text(path("a.txt")), "one\ntwo\nthree");
  write_text(path("a.txt"), "x\n");  // not appending: emptied first
  EXPECT_EQ(read_file(path("a.txt")), "x\r\n");
  write_text(path("b.txt"), "");
  std::FILE* f = std::fopen(path("b.txt").c_str(), "wb");
  // Each CR is dropped, not just one before a line feed: a CR b CR CR LF c reads as "ab", a line
  // feed and "c".
  std::fputs("a\rb\r\r\nc", f);
  std::fclose(f);
  EXPECT_EQ(read_text(path("b.txt")), "ab\nc");
}

TEST_F(FsTest, TextFileAsTheCurrentOutput) {
  ui::HeadlessUi ui;
  TextFile answer;
  answer.open(path("answer.txt"), TextFile::Mode::write);
  ui.set_output(&answer);
  ui.write("\n Yes.");
  // A null output sends the text back to the window. It is set before the file is closed, so ui
  // does not write to a closed file.
  ui.set_output(nullptr);
  ui.write("to the window");
  answer.close();
  answer.close();  // closing a closed file is no error
  EXPECT_EQ(read_file(path("answer.txt")), "\r\n Yes.");
  EXPECT_EQ(ui.message_text(), "to the window");

  answer.open(path("answer.txt"), TextFile::Mode::append);
  answer.write("\xC0\n");
  answer.close();
  EXPECT_EQ(read_file(path("answer.txt")), "\r\n Yes.\xC0\r\n");
}

TEST_F(FsTest, ReadLineGivesEveryLineAndTheLastWithoutItsEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line end closes a line and does not open another: "a\r\nb\r\n" is two lines, while a lone
  // line feed is one empty line.
  const std::vector<Case> cases = {
      {"", {}},
      {"\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nlast", {"a", "", "last"}},
  };
  for (const Case& c : cases) {
    std::FILE* f = std::fopen(path("l.txt").c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    TextFile in;
    in.open(path("l.txt"), TextFile::Mode::read);
    std::vector<std::string> got;
    while (auto line = in.read_line()) got.push_back(*line);
    EXPECT_EQ(got, c.lines) << c.bytes;
    // Reading on after the end gives nothing again, and no error.
    EXPECT_EQ(in.read_line(), std::nullopt);
  }
}

TEST_F(FsTest, FilesAreTestedDeletedRenamedAndCopied) {
  // The length is given because the text starts with a zero byte. With CR LF and FF it shows that
  // a copy changes no bytes.
  const std::string bytes("\0\r\n\xFF", 4);
  std::FILE* f = std::fopen(path("a.bin").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_TRUE(file_exists(path("a.bin")));
  EXPECT_FALSE(file_exists(dir_));  // a folder is no file
  EXPECT_EQ(file_size(path("a.bin")), 4u);
  EXPECT_EQ(file_size(path("none")), std::nullopt);

  copy_file(path("a.bin"), path("b.bin"));
  EXPECT_EQ(read_file(path("b.bin")), bytes);
  write_text(path("c.bin"), "old");
  rename_file(path("b.bin"), path("c.bin"));  // replaces
  EXPECT_EQ(read_file(path("c.bin")), bytes);
  EXPECT_FALSE(file_exists(path("b.bin")));
  delete_file(path("c.bin"));
  EXPECT_FALSE(file_exists(path("c.bin")));
}

TEST_F(FsTest, RefusalsAreFileLayerErrors) {
  const int missing = kErrFileBase + ENOENT;
  TextFile t;
  EXPECT_EQ(error_of([&] { read_file(path("none")); }), missing);
  EXPECT_EQ(error_of([&] { delete_file(path("none")); }), missing);
  EXPECT_EQ(error_of([&] { rename_file(path("none"), path("x")); }), missing);
  EXPECT_EQ(error_of([&] { copy_file(path("none"), path("x")); }), missing);
  EXPECT_EQ(error_of([&] { write_text(path("no/dir.txt"), "x"); }), missing);
  EXPECT_EQ(error_of([&] { t.open(path("none"), TextFile::Mode::read); }), missing);
  EXPECT_EQ(error_of([&] { set_current_folder(path("none")); }), missing);
  EXPECT_FALSE(t.is_open());
  // Neither the failed rename nor the failed copy may leave a target behind.
  EXPECT_FALSE(file_exists(path("x")));
}

TEST_F(FsTest, CurrentFolderEndsInASlash) {
  // Kept to be restored at the end, since the fixture deletes dir_ and later tests would otherwise
  // run in a folder that is gone.
  const std::string before = current_folder();
  ASSERT_EQ(before.back(), '/');
  set_current_folder(dir_);
  // Compared as folders and not as strings, because the system may spell the path differently, for
  // example when /tmp is a symbolic link.
  EXPECT_EQ(std::filesystem::equivalent(current_folder(), dir_), true);
  EXPECT_EQ(current_folder().back(), '/');
  set_current_folder(before);
}

}  // namespace
}  // namespace kq::fs
