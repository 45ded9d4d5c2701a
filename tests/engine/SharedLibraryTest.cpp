/*
 * Opens system libraries by name at run time and checks how functions are bound from them, how
 * failure is reported and that threads can share one library object. Failures come back as false
 * plus an error text that names the library or the function.
 */
#include "engine/SharedLibrary.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using engine::SharedLibrary;

TEST(SharedLibraryTest, BindsFunctionsOfALibraryOpenedOnFirstUse)
{
    SharedLibrary library("libm.so.6");
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(library.Bind(cosine, "cos")) << library.GetError();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(library.GetError().empty());

    void (*missing)() = nullptr;
    // A failed bind leaves the pointer null, so a caller can test it before calling.
    EXPECT_FALSE(library.Bind(missing, "no_such_function_here"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(library.GetError().find("no_such_function_here"), std::string::npos) << library.GetError();
}

TEST(SharedLibraryTest, AMissingLibraryAnswersWhyAndBindsNothing)
{
    SharedLibrary library("libmorvessa-absent.so.7");
    EXPECT_FALSE(library.Open());
    EXPECT_NE(library.GetError().find("libmorvessa-absent.so.7"), std::string::npos) << library.GetError();
    double (*cosine)(double) = nullptr;
    EXPECT_FALSE(library.Bind(cosine, "cos"));
}

TEST(SharedLibraryTest, APrefetchAndUsersOnOtherThreadsOpenItOnce)
{
    SharedLibrary library("libm.so.6");
    library.Prefetch();
    library.Prefetch();
    std::vector<std::thread> users;
    std::vector<int> opened(4, 0);
    for (int &result : opened)
    {
        // Each thread writes its own int, so the results need no lock and are read after the
        // joins.
        users.emplace_back([&library, &result] { result = library.Open() ? 1 : 0; });
    }
    for (auto &user : users)
    {
        user.join();
    }
    EXPECT_EQ(opened, std::vector<int>(4, 1));
}
