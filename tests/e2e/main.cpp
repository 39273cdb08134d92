// End-to-end tests: the real ZVRUpdate.exe in its own process, driven through Win32.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
