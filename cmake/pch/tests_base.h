// Precompiled for the test programs of the platform folders: GoogleTest and
// the standard headers only, so that these tests see no higher layer.
#include "std.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
