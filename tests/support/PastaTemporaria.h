// A fixture whose suite has a folder of its own under the user's temporary folder, made
// before the suite's tests and removed after them.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace teste {

class PastaTemporaria : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // The folder, ending in "\".
    static std::wstring sPasta;
};

}  // namespace teste
