// One QApplication for a gtest program, made before the first test and destroyed after the
// last, on the main thread. Include this header in exactly one translation unit of the program.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace test_support {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[5] = "test";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment *const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace test_support
