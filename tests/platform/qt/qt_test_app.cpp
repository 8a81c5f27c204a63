/*
 * Creates the one QApplication on the first call of app() and destroys it in a gtest environment's
 * TearDown, while main still runs; argc and argv are static because QApplication keeps referring
 * to them.
 */
#include "qt_test_app.h"

#include <gtest/gtest.h>

namespace kq::ui::testing {

namespace {

std::unique_ptr<QApplication>& the_app() {
  static std::unique_ptr<QApplication> a;
  return a;
}

class QtEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { the_app().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kEnv =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& app() {
  static int argc = 1;
  static char name[] = "test_platform_qt";
  static char* argv[] = {name, nullptr};
  if (!the_app()) the_app() = std::make_unique<QApplication>(argc, argv);
  return *the_app();
}

}  // namespace kq::ui::testing
