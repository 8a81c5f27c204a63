// kqtool draw run in a fresh folder holding the default data.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fsys = std::filesystem;

// An rc of -1 means that the tool gave no exit status: the pipe could not be opened, or the
// process did not exit normally.
struct ToolRun {
  int rc = -1;
  std::string out;
};

// Gives each test its own folder, named from the process id and a running number so that parallel
// processes and successive tests don't share files. Tests write their input there, run the tool
// with that folder as its working directory and compare the exit code, standard output and files
// left behind.
class KqtoolDraw : public ::testing::Test {
 public:
  KqtoolDraw()
      : dir_(fsys::temp_directory_path() / ("kq_draw_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(++counter()))) {
    fsys::create_directories(dir_);
    // Everything but the .kbo files is copied, with sem.kbo as the one exception.
    for (const auto& f : fsys::directory_iterator(fsys::path(KQ_BINARY_DIR) / "data" / "out"))
      if (f.path().extension() != ".kbo" || f.path().filename() == "sem.kbo")
        fsys::copy_file(f.path(), dir_ / f.path().filename());
  }
  ~KqtoolDraw() override {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fsys::remove_all(dir_, ec);
  }

  void write(const std::string& name, const std::string& text) {
    // Binary mode keeps the newlines exactly as the test gives them.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  ToolRun run(const std::string& args) {
    // The cd lets args name files relative to the test folder. The offscreen platform lets Qt run
    // without a display, and dropping stderr leaves only standard output to compare. The shell
    // splits args, so one string can carry several options.
    const std::string cmd = "cd '" + dir_.string() + "' && QT_QPA_PLATFORM=offscreen " +
                            KQ_BINARY_DIR + "/tools/kqtool/kqtool draw " + args + " 2>/dev/null";
    ToolRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // The buffer has no terminating zero, so exactly n bytes are appended; a count of 0 ends the
    // loop.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    // WEXITSTATUS has a meaning only after a normal exit, which WIFEXITED tests first.
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  const fsys::path& dir() const { return dir_; }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  fsys::path dir_;
};

// A rule whose body calls #draw, proved by a question.
const char* kDot = "John likes Mary if #draw(\"dot\", 10, 20).\ndoes John like Mary?\n";

TEST_F(KqtoolDraw, RunsTheTextAndPrintsTheStoredObjectsAndCalls) {
  write("t.dlg", kDot);
  const ToolRun r = run("t.dlg");
  EXPECT_EQ(r.rc, 0);
  // The whole output is compared, so the order of the sections counts too. The dot at (10, 20)
  // appears at 30 240, because one unit is 3 pixels and y is measured up from 300.
  EXPECT_EQ(r.out,
            "\nRule accepted.\nAccepted.\n(X0,Y0,X1,Y1) -> (0, 0, 133.3333333, 100)\n Yes.\n"
            "Set cursor in front of the sentence.\n"
            "--- draw_objects\n"
            "c(\"pred\",[pred(\"object\",[s(\"dot\"),i(1),r(0),col(0),r(10),r(20)])])\n"
            "--- general\n"
            "c(\"pred\",[pred(\"object_num\",[s(\"dot\"),i(1)])])\n"
            "--- draw_vars\n"
            "--- calls\n"
            "pen 1 0 0x00000000\nbrush 2 0x00000000\nellipse 30 240 30 240\n");
}

TEST_F(KqtoolDraw, WithoutWindowTheObjectIsStoredAndNothingPainted) {
  write("t.dlg", "John likes Mary if #draw(\"line\", 0, 0, 1, 0.1).\ndoes John like Mary?\n");
  const ToolRun r = run("t.dlg --no-window");
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("r(0.1)])])\n--- general"), std::string::npos) << r.out;
  // The object is stored before painting fails. That failure makes the rule's body fail, hence the
  // answer No.
  EXPECT_NE(r.out.find(" No."), std::string::npos) << r.out;
  // The last ten characters are the heading and its newline, which shows that no call follows it.
  EXPECT_EQ(r.out.substr(r.out.size() - 10), "--- calls\n");
}

TEST_F(KqtoolDraw, TaskWindowOpensTheGraphicsWindowAndPlots) {
  write("t.dlg", "");
  write("plot.txt", "1\n3\n2\n");
  const ToolRun r = run("t.dlg --task 1000x700 --maximised --plot plot.txt");
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("--- screen\n"), std::string::npos) << r.out;
  // A maximised task window keeps the rectangle as commrect, with the same numbers that
  // calc_graph_rect gives for a 1000 x 700 parent.
  EXPECT_NE(r.out.find("commrect(\"graphics\","), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("rct(10,35,490,396))"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pen 2 0 0x000000FF\npolyline "), std::string::npos) << r.out;
}

TEST_F(KqtoolDraw, MoveShowsTheEndValuesTheShiftRecordAndOneWaitPerPause) {
  write("t.dlg",
        "John likes Mary if #draw(\"dot\", 10, 20).\ndoes John like Mary?\n"
        "Mary likes John if #draw(\"move\", \"dot\", 1, 2, 1, 10, 0).\ndoes Mary like John?\n");
  // The move takes object 1 through 2 steps in 1 second by (10, 0) in all. Each step is thus 5
  // units and 500 ms, and the stored x ends at 20.
  const ToolRun r = run("t.dlg --image out.png");
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("s(\"dot\"),i(1),r(0),col(0),r(20),r(20)])])\n--- general"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("--- draw_vars\n"
                       "c(\"pred\",[pred(\"draw_shift\",[i(1),s(\"dot\"),i(1),r(5),r(0),r(0)])])\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ellipse 30 240 30 240\nwait 500\npen 1 0 0x00FFFFFF\n"), std::string::npos)
      << r.out;
  // The first step reaches x = 15, which is 45 in pixels; the pause after it belongs to the second
  // step.
  EXPECT_NE(r.out.find("ellipse 45 240 45 240\nwait 500\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fsys::exists(dir() / "out.png"));
}

TEST_F(KqtoolDraw, ImagesAndBadOptions) {
  write("t.dlg", kDot);
  // Exit code 2 stands for an option or value that is not accepted, 1 for a file that cannot be
  // read or written.
  EXPECT_EQ(run("t.dlg --size 0x5").rc, 2);
  EXPECT_EQ(run("t.dlg --size 40").rc, 2);
  EXPECT_EQ(run("t.dlg --bogus").rc, 2);
  EXPECT_EQ(run("t.dlg --image out.gif").rc, 2);
  EXPECT_EQ(run("t.dlg --image no/such/folder/out.png").rc, 1);
  EXPECT_EQ(run("missing.dlg").rc, 1);
  // The header is read back below, so a failed run has to end the test here.
  ASSERT_EQ(run("t.dlg --size 64x48 --image out.ppm").rc, 0);
  std::ifstream in(dir() / "out.ppm", std::ios::binary);
  std::string magic, w, h;
  in >> magic >> w >> h;
  EXPECT_EQ(magic + " " + w + " " + h, "P6 64 48");
  EXPECT_EQ(run("t.dlg --image out.png").rc, 0);
  EXPECT_TRUE(fsys::exists(dir() / "out.png"));
}

}  // namespace
