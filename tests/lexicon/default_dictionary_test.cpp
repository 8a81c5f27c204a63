// The default dictionary that the build makes from WordNet and data/dict.
#include <gtest/gtest.h>

#include <filesystem>

#include "lexicon/analysis.h"
#include "lexicon/store.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"

namespace kq::lexicon {
namespace {

// The default dictionary opened as the program opens it, from the folder
// of the run folder's default data.
class DefaultDictionary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::filesystem::path out = std::filesystem::path(KQ_BINARY_DIR) / "data" / "out";
    if (!std::filesystem::exists(out / kFormsFile)) return;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(out);
    db_ = new termdb::Engine;
    ctx_ = new Context;
    ctx_->db = db_;
    begin_dic(*ctx_);
  }
  static void TearDownTestSuite() {
    if (!ctx_) return;
    end_dic(*ctx_);
    delete ctx_;
    delete db_;
    ctx_ = nullptr;
    std::filesystem::current_path(old_);
  }
  void SetUp() override {
    if (!ctx_) GTEST_SKIP() << "the default dictionary was not built";
  }

  static std::vector<std::string> analyses(const std::string& word) {
    std::vector<std::string> out;
    ddic(*ctx_, word, [&](const std::string& b, const part& p, int n) {
      out.push_back(b + " " + facts::to_text(p) + " " + std::to_string(n));
      return false;
    });
    return out;
  }
  static bool has(const std::string& word, const std::string& analysis) {
    auto a = analyses(word);
    return std::find(a.begin(), a.end(), analysis) != a.end();
  }

  static inline std::filesystem::path old_;
  static inline termdb::Engine* db_ = nullptr;
  static inline Context* ctx_ = nullptr;
};

TEST_F(DefaultDictionary, OrdinaryWordsAnswerAsEnglishExpects) {
  EXPECT_EQ(analyses("was"), (std::vector<std::string>{
                                 "be v([258,259,260,261,262,263,264,265]) 2",
                                 "be v([258,259,260,261,262,263,264,265]) 8"}));
  EXPECT_EQ(analyses("went"), (std::vector<std::string>{"go v([258,260]) 2"}));
  EXPECT_EQ(analyses("children"), (std::vector<std::string>{"child n([258]) 2"}));
  EXPECT_TRUE(has("better", "good adj([258,259]) 2"));
  EXPECT_TRUE(has("stopped", "stop v([512]) 2"));
  EXPECT_TRUE(has("stopped", "stop v([512]) 4"));
  EXPECT_EQ(analyses("the"), (std::vector<std::string>{"the art(\"def\") 1"}));
  EXPECT_EQ(analyses("him"), (std::vector<std::string>{"him pro(\"pers\") 1"}));
  // "like" is no preposition.
  EXPECT_EQ(analyses("like"), (std::vector<std::string>{"like v([]) 1"}));
  EXPECT_TRUE(has("likes", "like v([]) 5"));
  EXPECT_TRUE(has("cities", "city n([]) 2"));
  EXPECT_TRUE(has("bigger", "big adj([512]) 2"));
  EXPECT_TRUE(has("taken", "take v([258,260]) 4"));
  EXPECT_TRUE(has("aardvark", "aardvark n([]) 1"));
  EXPECT_TRUE(has("quickly", "quickly adv([]) 1"));
  EXPECT_EQ(analyses("xqzzv"), (std::vector<std::string>{"xqzzv unknown 0"}));
}

TEST_F(DefaultDictionary, TheWriterFindsBeAndDoUnderTheirCodeLists) {
  const part be = part_v{{258, 259, 260, 261, 262, 263, 264, 265}};
  std::string forms;
  ddic(*ctx_, "be", be, [&](const std::string& f, int) {
    forms += f + " ";
    return false;
  });
  EXPECT_EQ(forms, "be was being been is am are was were ");
  const part doc = part_v{{258, 260}};
  EXPECT_EQ(check_forms(*ctx_, "do", doc, 2), "did");
  EXPECT_EQ(check_forms(*ctx_, "do", doc, 3), "doing");
  EXPECT_EQ(check_forms(*ctx_, "do", doc, 4), "done");
  EXPECT_EQ(check_forms(*ctx_, "do", doc, 5), "does");
  EXPECT_TRUE(has("has", "have v([258,260,261]) 5"));
  EXPECT_TRUE(has("could", "can v([258,3,4,5]) 2"));
}

}  // namespace
}  // namespace kq::lexicon
