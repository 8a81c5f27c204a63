#pragma once
// A fresh folder under the system's temporary folder, named after the
// running test, holding the default data files as the run folder does
// (without a database's -wal and -shm files).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kq::test {

inline std::filesystem::path fresh_data_folder(const std::string& prefix,
                                               const std::filesystem::path& data) {
  namespace fsys = std::filesystem;
  const fsys::path dir = fsys::temp_directory_path() /
                         (prefix + std::to_string(::getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fsys::remove_all(dir);
  fsys::create_directories(dir);
  for (const auto& e : fsys::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    if (name.find("-wal") != std::string::npos || name.find("-shm") != std::string::npos) continue;
    fsys::copy_file(e.path(), dir / name);
  }
  return dir;
}

}  // namespace kq::test
