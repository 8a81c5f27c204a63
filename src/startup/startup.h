#pragma once
// The start-up of the core: a Context over a term database engine of its
// own, opened in the current folder as the program opens it at start, with
// every neighbour installed that the layers call through their interfaces.
//
// In this order: the error messages "quadel.err" are read; "screen.cfg" is
// read when it exists (without one, every setting is off; the default file
// the program ships turns Indexing on); the current folder becomes the
// program folder and the work folder; the dictionary ("alphab.dic",
// "fdic.prt", "fdic.dic") is copied into memory and opened; the character
// conversion table "conv.dic" is read when it exists; the knowledge base
// "inf.kbo" is opened (created on first start); the semantics file
// "sem.kbo" is read. Then the reactions are installed under
// the dialogue loop, the dialogue's answer channel and the sentence writer
// under question answering, the semantic relations and the dialogue's
// switches under the inference, and the dialogue's answer stream under the
// reactions.
//
// Errors: a dictionary or knowledge base that cannot be opened raises a
// StartError from the constructor (nothing stays open then). A "screen.cfg" that does not read is named in an error
// box and set aside as "screen.cfg.bad"; a missing "sem.kbo", and an empty
// or cut "quadel.err" or "alphab.dic", are named in an error box; the start
// goes on. A "conv.dic" or "sem.kbo" that does not read is reported on the
// message window and left out. Each text names the file and says in words
// what is wrong with it (missing, a folder, damaged, the line that does
// not read).
//
// Shut-down (the destructor): the knowledge base closed (flushed, a memory
// copy written back), the dictionary's memory copies dropped, every
// installed neighbour taken out.
// REQUIRES: the Ui outlives the Core; one Core per Ui at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "context/context.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"

namespace kq::startup {

inline constexpr const char* kScreenCfg = "screen.cfg";
inline constexpr const char* kConvDic = "conv.dic";

// A store of the start (a file of the dictionary pair, the knowledge base)
// that does not open: the engine's error, its code and detail kept, with
// what() the text in words that the window's error box and kqtool show:
// "The dictionary forms file PATH is damaged or cut short: the program
// cannot start. Restore ...".
class StartError : public RunError {
 public:
  StartError(const RunError& cause, std::string text)
      : RunError(cause.code(), cause.detail()), text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

class Core {
 public:
  explicit Core(ui::Ui& ui);
  // Opens nothing: the caller runs the steps below in its own order (the
  // task window's create event). The destructor closes what they opened.
  struct Deferred {};
  Core(ui::Ui& ui, Deferred);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  Context& ctx() { return ctx_; }
  // Whether the engine found damage in a store since the start (each
  // finding is written on the message window, naming the file).
  bool damage_found() const { return damage_found_; }
  // The program folder and work folder, ending in "/".
  const std::string& folder() const { return folder_; }

  // GO: the text handed to the dialogue loop with the caret before byte
  // `from` (0-based), as the command bar does (break flag cleared first).
  void go(const std::string& text, std::int32_t from = 0);

  // The steps of the constructor, in its order: the start path of the
  // window, `kqtool shell` and `kqtool dialogue` (the task window builds
  // its windows between the two halves). Each raises what the constructor
  // raises for it.
  void open_settings();    // load_errmsgs, read_screen_cfg
  void open_stores();      // set_folders, begin_dic, load_conv_dic, open_kb, load_sem
  void set_folders();      // exe_dir and work_dir: the current folder
  void read_screen_cfg();  // "screen.cfg" when it exists (read_start_file)
  void begin_dic();        // an "alphab.dic" empty, cut or not read: an error box
  void load_conv_dic();    // "conv.dic" when it exists
  void load_errmsgs();     // "quadel.err"; one empty or cut short: an error box
  // "inf.kbo" (or the knowledge base `path`), created when missing; one
  // that does not open raises a StartError.
  void open_kb(const std::string& path = {});
  void load_sem();         // "sem.kbo"; a missing one: an error box
  void install_neighbours();
  // A settings file of the start: `read` raises the fact reader's error
  // for a file that does not read; then `defaults` runs, the file is
  // named in an error box with the error, set aside as NAME.bad (an older
  // one replaced), and the start goes on.
  void read_start_file(const std::string& path, const std::function<void()>& read,
                       const std::function<void()>& defaults);
  // The shut-down steps of the destructor; each does nothing the second time.
  void close_kb();
  void end_dic();

 private:
  struct Neighbours;
  void init(ui::Ui& ui);
  void open();
  void close();

  termdb::Engine db_;
  Context ctx_;
  std::string folder_;
  std::unique_ptr<Neighbours> n_;
  bool kb_open_ = false;
  bool damage_found_ = false;
  bool dic_open_ = false;
};

}  // namespace kq::startup
