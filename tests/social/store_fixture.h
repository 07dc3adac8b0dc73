#pragma once

#include "social/model/database_helper.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>

namespace velmorant::test {

/// A fresh store file in the test's own HOME, set up as the app's store for the test's duration.
class StoreTest : public ::testing::Test
{
public:
    void SetUp() override { ASSERT_FALSE(DatabaseHelper::setupStore(storePath())); }
    void TearDown() override
    {
        DatabaseHelper::cleanUp();
        // Closing writes the log into the file and removes it: the file alone holds the store.
        EXPECT_FALSE(QFile::exists(storePath() + QStringLiteral("-wal")));
    }

    static QString storePath() { return testHome() + QStringLiteral("/Velmorant.sqlite"); }

    /// Runs a waiting save that must succeed.
    static void write(const DatabaseHelper::Block &block)
    {
        const OptionalError error = DatabaseHelper::saveWithBlockAndWait(block);
        ASSERT_FALSE(error) << error->description.toStdString();
    }

    /// Reads in the main thread's context; gives what the function gives.
    template<typename Fn> static auto read(Fn fn)
    {
        using Result = decltype(fn(std::declval<StoreContext &>()));
        if constexpr (std::is_void_v<Result>) {
            EXPECT_FALSE(DatabaseHelper::readWithBlock(fn));
        } else {
            Result result {};
            EXPECT_FALSE(DatabaseHelper::readWithBlock([&](StoreContext &context) { result = fn(context); }));
            return result;
        }
    }
};

} // namespace velmorant::test
