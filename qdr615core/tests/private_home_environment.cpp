// Every test program of the device library runs in a private home: commands and echo frames
// append to the user's trace, and no test may write to the home of whoever runs the tests.
// Linked into each test program; a test that needs a home of its own still makes one.
#include <gtest/gtest.h>

#include <memory>

#include "test_support/private_home.h"

namespace {

class PrivateHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<test_support::PrivateHome>();
        ASSERT_TRUE(home_->ok()) << "no private home";
    }
    void TearDown() override { home_.reset(); }

private:
    std::unique_ptr<test_support::PrivateHome> home_;
};

// Registered before main runs; gtest owns it.
[[maybe_unused]] ::testing::Environment *const g_home =
    ::testing::AddGlobalTestEnvironment(new PrivateHomeEnvironment);

}  // namespace
