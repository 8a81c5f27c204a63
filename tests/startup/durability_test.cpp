// `kqtool dialogue` killed at random moments, and run out of disk: the
// knowledge base opens afterwards, passes its check, and holds every
// statement whose "Accepted." reached the output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <random>
#include <string>

#include "context/context.h"
#include "kb/kb.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "startup/startup.h"
#include "../support/thread_stack.h"

namespace kq::dialogue::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kTool = fs::path(KQ_BINARY_DIR) / "tools/kqtool/kqtool";
const fs::path kData = fs::path(KQ_BINARY_DIR) / "data/out";

void copy_data(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(kData)) {
    const std::string n = e.path().filename().string();
    if (n.ends_with("-wal") || n.ends_with("-shm") || n.ends_with("-journal")) continue;
    fs::copy_file(e.path(), dir / n, fs::copy_options::overwrite_existing);
  }
}

fs::path fresh_folder(const std::string& name) {
  fs::path dir = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  copy_data(dir);
  return dir;
}

// "John has N dogs." for N in [from, from + n).
std::string statements(int from, int n) {
  std::string s;
  for (int i = from; i < from + n; ++i) s += "John has " + std::to_string(i) + " dogs.\n";
  return s;
}

int count_of(const std::string& text, std::string_view what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A run of kqtool dialogue in `dir` over `text_file`; killed with SIGKILL
// after `kill_after` (never when it is negative). Gives what reached its
// standard output.
struct Ran {
  std::string out;
  bool killed = false;
  int status = 0;
};
Ran run_tool(const fs::path& dir, const fs::path& text_file, std::chrono::microseconds kill_after) {
  int pipe_fd[2];
  EXPECT_EQ(pipe(pipe_fd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(3);
    dup2(pipe_fd[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(pipe_fd[0]);
    execl(kTool.c_str(), "kqtool", "dialogue", text_file.c_str(), static_cast<char*>(nullptr));
    _exit(4);
  }
  close(pipe_fd[1]);
  Ran r;
  const auto deadline = Clock::now() + kill_after;
  char buf[65536];
  for (;;) {
    int wait_ms = -1;
    if (kill_after.count() >= 0 && !r.killed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        kill(pid, SIGKILL);
        r.killed = true;
      } else {
        wait_ms = static_cast<int>(left.count());
      }
    }
    pollfd p{pipe_fd[0], POLLIN, 0};
    int ready = poll(&p, 1, r.killed ? -1 : wait_ms);
    if (ready == 0) continue;
    ssize_t n = read(pipe_fd[0], buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  close(pipe_fd[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

// Opens the knowledge base of `dir` as the program does and checks it;
// gives the number of entries of its knowledge chains.
int stored_entries(const fs::path& dir) {
  termdb::Engine engine;
  ui::HeadlessUi ui;
  Context ctx;
  ctx.db = &engine;
  ctx.ui = &ui;
  const std::string file = (dir / std::string(kb::kKbFile)).string();
  try {
    kb::open_kb1(ctx, db_selector::kb, file, db_place::in_file);
  } catch (const RunError& e) {
    ADD_FAILURE() << "the knowledge base does not open: " << e.what();
    return -1;
  }
  for (const std::string& f : kb::check_kb(ctx)) ADD_FAILURE() << f;
  int n = 0;
  for (const std::string& chain : engine.chain_list(db_selector::kb)) {
    if (chain == kb::kDuplicateNumbers || chain == kb::kChains) continue;
    engine.chain_terms(db_selector::kb, chain, [&](Ref, const std::string&) {
      ++n;
      return false;
    });
  }
  kb::close_kb(ctx);
  return n;
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

TEST(Durability, KilledAtRandomMomentsLosesNoAcceptedStatement) {
  ASSERT_TRUE(fs::exists(kTool)) << kTool;
  std::mt19937 rng(20261226);
  const fs::path text = fs::path(::testing::TempDir()) / ("kill_text_" + std::to_string(getpid()));
  write_file(text, statements(1, 2000));
  // How long an uninterrupted first start takes, to spread the kills over.
  fs::path dir = fresh_folder("kill_whole");
  const auto t0 = Clock::now();
  Ran whole = run_tool(dir, text, std::chrono::microseconds(-1));
  const auto whole_time = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);
  ASSERT_EQ(count_of(whole.out, "Accepted."), 2000) << whole.out.substr(0, 400);
  EXPECT_EQ(stored_entries(dir), 2000);
  fs::remove_all(dir);

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    dir = fresh_folder("kill_" + std::to_string(round));
    int accepted = 0;
    // A first start, then a later start in the same folder.
    for (int start = 0; start < 2; ++start) {
      std::uniform_int_distribution<long> when(0, whole_time.count());
      Ran r = run_tool(dir, text, std::chrono::microseconds(when(rng)));
      accepted += count_of(r.out, "Accepted.");
      const int stored = stored_entries(dir);
      EXPECT_GE(stored, accepted);
      // At most the sentence that was being processed is stored unsaid.
      EXPECT_LE(stored, accepted + 1);
      accepted = stored;
    }
    fs::remove_all(dir);
  }
  fs::remove(text);
}

// A small tmpfs of its own, where the platform allows mounting one.
class SmallDisk {
 public:
  SmallDisk(const fs::path& dir, std::size_t bytes) : dir_(dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string opts = "size=" + std::to_string(bytes);
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

TEST(Durability, AFullDiskStopsAtTheSentenceAndKeepsTheEarlierOnes) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("full_disk_" + std::to_string(getpid()));
  std::uintmax_t data = 0;
  for (const auto& e : fs::directory_iterator(kData)) data += e.file_size();
  SmallDisk disk(dir, data + (2u << 20));
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs CAP_SYS_ADMIN)";
  copy_data(dir);
  const fs::path text = fs::path(::testing::TempDir()) / ("full_text_" + std::to_string(getpid()));
  write_file(text, statements(1, 50000));
  Ran r = run_tool(dir, text, std::chrono::microseconds(-1));
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out.substr(r.out.size() - std::min<std::size_t>(400, r.out.size()));
  const int accepted = count_of(r.out, "Accepted.");
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 50000);
  EXPECT_NE(r.out.find("--- Error: The database file cannot be read or written"), std::string::npos)
      << r.out.substr(r.out.size() - std::min<std::size_t>(400, r.out.size()));
  EXPECT_EQ(stored_entries(dir), accepted);
  fs::remove(text);
}

std::string bytes_of(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A knowledge base cut short (its last bytes lost): SQLite reads the lost
// bytes as zeros without a word, so the cut is found at open. The file is
// refused for writing: a statement typed then changes nothing, and what
// could be read before is read still.
TEST(Durability, AKnowledgeBaseCutShortIsNotWrittenTo) {
  const fs::path dir = fresh_folder("cut_kb");
  std::string said, asked;
  for (int i = 1; i <= 300; ++i) {
    said += "Person" + std::to_string(i) + " likes Ann.\n";
    asked += "does Person" + std::to_string(i) + " like Ann?\n";
  }
  const fs::path say = dir / "say.txt", ask = dir / "ask.txt", zed = dir / "zed.txt";
  write_file(say, said);
  write_file(ask, asked);
  write_file(zed, "Zed likes Ann.\n");
  ASSERT_EQ(count_of(run_tool(dir, say, std::chrono::microseconds(-1)).out, "Accepted."), 300);
  const fs::path kb = dir / std::string(kb::kKbFile);
  const std::string whole = bytes_of(kb);
  for (std::size_t cut : {50u, 350u, 2000u, 4000u, 4096u}) {
    SCOPED_TRACE("cut by " + std::to_string(cut));
    write_file(kb, whole.substr(0, whole.size() - cut));
    fs::remove(kb.string() + ".damaged");
    const int answered = count_of(run_tool(dir, ask, std::chrono::microseconds(-1)).out, " Yes.");
    const std::string cut_file = bytes_of(kb);
    const Ran r = run_tool(dir, zed, std::chrono::microseconds(-1));
    EXPECT_EQ(count_of(r.out, "Accepted."), 0) << r.out;
    EXPECT_EQ(bytes_of(kb), cut_file);
    EXPECT_TRUE(fs::exists(kb.string() + ".damaged"));
    EXPECT_EQ(count_of(run_tool(dir, ask, std::chrono::microseconds(-1)).out, " Yes."), answered);
  }
  fs::remove_all(dir);
}

std::string repeat(std::string_view piece, std::size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

std::string sum_of_ones(std::size_t n) { return "1" + repeat(" + 1", n - 1); }

// Deep and long sentences through the whole program, on the main thread's
// stack and on a 1 MiB one, and those that give deep terms on a 128 KiB one
// too: each ends in its message (the parsed sentence is copied, stored, read
// back and freed whatever its depth), and the next start of the loop still
// works.
TEST(Durability, DeepAndLongInputsEndInTheirMessages) {
  const fs::path dir = fresh_folder("deep_inputs");
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  struct Case {
    std::string name;
    std::string text;
    std::string message;
    bool deep_term = false;  // also on a 128 KiB stack
  };
  const std::string not_understood = "I don't understand this sentence.";
  const std::string too_long = "The sentence is too long";
  const std::string too_complex = "The sentence is too complex to read.";
  const Case cases[] = {
      {"nested parentheses",
       "John has " + repeat("(", 4000) + "1" + repeat(")", 4000) + " dogs.", too_complex},
      {"100000 parentheses",
       "John has " + repeat("(", 100000) + "1" + repeat(")", 100000) + " dogs.", too_long},
      {"nouns joined by and", "John likes " + repeat("dogs and ", 2000) + "cats.", too_complex},
      {"names", "John likes" + repeat(" Mary", 10000) + ".", "Accepted."},
      {"a 10 MB line", "John likes" + repeat(" Mary", 2000000) + ".", too_long},
      {"integer beyond 32 bits", "John has " + ("1" + std::string(5000, '0')) + " books.",
       "Integer out of range."},
      {"a rule that proves itself",
       "John likes Mary if John likes Mary.\ndoes John like Mary?",
       "Stack overflow: the proof is nested too deeply"},
      {"a sum of 4900 ones", "variables: \"real\" \"@X\".\n@X := " + sum_of_ones(4900) + ".",
       "Stack overflow: the proof is nested too deeply", true},
      {"a statement holding a deep sum, read back",
       "John has " + sum_of_ones(4900) + " dogs.\ndoes John have 5 dogs?", " No.", true},
      {"a rule on a deep sum", "John likes Mary if " + sum_of_ones(4900) + " > 0.", "Rule accepted.",
       true},
      {"a block opened on a deep sum",
       "start block: \"if\"; " + sum_of_ones(4900) + " > 0.",
       "Stack overflow: the proof is nested too deeply", true},
  };
  for (std::size_t stack : {std::size_t{0}, std::size_t{1} << 20, std::size_t{128} << 10}) {
    for (const Case& c : cases) {
      if (stack == std::size_t{128} << 10 && !c.deep_term) continue;
      SCOPED_TRACE(c.name + (stack ? " on a stack of " + std::to_string(stack) : ""));
      ui::HeadlessUi ui;
      auto run = [&] {
        startup::Core core(ui);
        core.go(c.text + "\nJohn has 3 dogs.");
      };
      if (stack) kq::test::on_thread_stack(stack, run); else run();
      std::string seen = ui.message_text();
      for (const auto& b : ui.boxes()) seen += "\n--- " + b.text;
      EXPECT_NE(seen.find(c.message), std::string::npos) << seen.substr(0, 300);
      // The loop stops at a sentence it cannot take; a long one it can.
      ui::HeadlessUi again;
      startup::Core core(again);
      core.go("John has 3 dogs.");
      EXPECT_NE(again.message_text().find("Accepted."), std::string::npos);
    }
  }
  fs::current_path(back);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kq::dialogue::testing
