#pragma once
// The self-test store and its September review, built once per test suite;
// tests change copies of the results where a case needs it.
#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "products/rh/review.hpp"
#include "products/rh/selftest.hpp"
#include "products/rh/variables.hpp"
#include "support/support.hpp"

namespace corvane::testing {

class SelfTestReview : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        env_ = new ScopedEnv("CORVANE_HOME", std::nullopt);
        products::rh::selftest::build_store(dir_->path());
        results_ = new products::rh::review::Results(
            products::rh::review::run(products::rh::selftest::SCOPE, products::rh::selftest::PERIOD,
                                      products::rh::variables::load().with_confirmed(), [] { return "202612"; }));
    }
    static void TearDownTestSuite() {
        delete results_;
        delete env_;
        delete dir_;
        results_ = nullptr;
        env_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override { core::i18n::set_lang("en"); }
    static const products::rh::review::Results& results() { return *results_; }

private:
    inline static TempDir* dir_ = nullptr;
    inline static ScopedEnv* env_ = nullptr;
    inline static products::rh::review::Results* results_ = nullptr;
};

}  // namespace corvane::testing
