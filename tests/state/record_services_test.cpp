#include "state/record_services.h"

#include <gtest/gtest.h>

#include "state/state.h"

namespace {

using namespace kq::state;

TEST(RecordServices, FoldersAndWorkMode) {
  State s;
  EXPECT_EQ(get_exe_dir(s), "");
  EXPECT_EQ(add_exe_path(s, "kqbin.cfg"), "kqbin.cfg");
  s.main.add(exe_dir{"/p/"});
  s.main.add(exe_dir{"/q/"});
  EXPECT_EQ(add_exe_path(s, "kqbin.cfg"), "/p/kqbin.cfg");

  struct {
    const char* mode;
    const char* asked;
    bool ok;
  } cases[] = {
      {"edit", "edit_search", true}, {"search", "edit_search", true},
      {"import", "edit_search", false}, {"import", "import", true},
      {"edit_search", "edit", false},   {"Import", "import", false},
  };
  for (const auto& c : cases) {
    State m;
    m.main.add(w_mode{c.mode});
    EXPECT_EQ(chk_mode(m, c.asked), c.ok) << c.mode << " " << c.asked;
  }
  EXPECT_FALSE(chk_mode(State{}, "import"));
}

TEST(RecordServices, RestoreAndEmptyTemplate) {
  State s;
  s.dbcfg.add(prop_type{"Keywords", "list"});  // written with a capital: not found
  s.dbcfg.add(prop_type{"tags", "list"});
  s.tml.add(template_{tmpl{"book",
                           {{prop_pr{"author", propval_s{"smith"}, "string"},
                             prop_pr{"tags", propval_sl{{"b", "a"}}, "list"},
                             prop_prr{kq::Ref{4}, propval_s{"x"}}},
                            {prop_pr{"ignored", propval_s{"second object"}, "string"}}}}});
  s.currec.add(value{"old", "gone"});
  restore_templ(s);
  ASSERT_EQ(s.currec.first<type>()->inftype, "book");
  std::vector<std::pair<std::string, std::string>> vals;
  for (const auto& v : s.currec.all<value>()) vals.emplace_back(v.field, v.text);
  EXPECT_EQ(vals, (std::vector<std::pair<std::string, std::string>>{{"author", "smith"},
                                                                    {"tags", "a; b"}}));

  State r;
  r.dbcfg = s.dbcfg;
  r.currec.add(type{"Book\xC0"});
  r.currec.add(value{"Author", "Smith"});
  r.currec.add(value{"Keywords", "x; y"});
  r.currec.add(value{"TAGS", "x; y"});
  EXPECT_EQ(get_templ_empty(r),
            (tmpl{"book\xE0",
                  {{prop_pr{"author", propval_s{""}, "string"},
                    prop_pr{"keywords", propval_s{""}, "string"},
                    prop_pr{"tags", propval_sl{{}}, "list"}}}}));
  EXPECT_EQ(r.currec.count<value>(), 3u);  // the record itself stays
}

}  // namespace
