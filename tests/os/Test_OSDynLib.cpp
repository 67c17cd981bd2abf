/*
 * Loads a shared library, looks up and calls a function in it, and checks that failures come back
 * as null with a text naming what was not found.
 */
#include <gtest/gtest.h>

#include "os/OS_DynLib.h"

TEST(OSDynLib, FindsAFunctionInTheMathLibrary) {
    std::string error;
    OS_DynLib* libm = OS_DynLibOpen("libm.so.6", &error);
    ASSERT_NE(libm, nullptr) << error;
    void* address = OS_DynLibSymbol(libm, "cos", &error);
    ASSERT_NE(address, nullptr) << error;
    // The lookup gives an untyped pointer, so the cast must match the signature of cos exactly.
    auto cosine = reinterpret_cast<double (*)(double)>(address);
    EXPECT_EQ(cosine(0.0), 1.0);

    EXPECT_EQ(OS_DynLibSymbol(libm, "qx_no_such_symbol", &error), nullptr);
    EXPECT_NE(error.find("qx_no_such_symbol"), std::string::npos) << error;
    OS_DynLibClose(libm);
}

TEST(OSDynLib, MissingLibrariesAndNullHandlesGiveErrorText) {
    std::string error;
    EXPECT_EQ(OS_DynLibOpen("libqx-missing-library.so", &error), nullptr);
    EXPECT_NE(error.find("libqx-missing-library.so"), std::string::npos) << error;
    // Emptied so that the text checked next cannot be left over from the failure before.
    error.clear();
    EXPECT_EQ(OS_DynLibOpen("", &error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(OS_DynLibSymbol(nullptr, "cos", &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(OS_DynLibOpen("libqx-missing-library.so"), nullptr);  // no error wanted: no crash
    OS_DynLibClose(nullptr);
}
