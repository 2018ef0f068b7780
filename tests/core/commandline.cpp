// The command line: paths made absolute against the working folder, byte for
// byte, and "--" keeping names that look like options away from Qt.
#include "core/app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, PathsBecomeAbsoluteAndKeepTheirBytes)
{
    struct Case {
        QList<QByteArray> args;
        QList<QByteArray> want;
    };
    const Case cases[] = {
        {{"/abs/file.jpg"}, {"/abs/file.jpg"}},
        {{"rel.txt", "./sub/x", "sub//y/", "."}, {"/home/u/rel.txt", "/home/u/sub/x", "/home/u/sub/y", "/home/u"}},
        {{"../up", "/a/./b/../c"}, {"/home/u/../up", "/a/b/../c"}}, // ".." is left to the file system
        {{"raw-\xFF\xFE", "-style", ""}, {"/home/u/raw-\xFF\xFE", "/home/u/-style"}},
        {{"/"}, {"/"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathArguments(c.args, "/home/u"), c.want);
}

TEST(CommandLine, QtSeesOnlyWhatComesBeforeTheDoubleDash)
{
    char a0[] = "kovrin-files", a1[] = "-style", a2[] = "fusion", a3[] = "--", a4[] = "-reverse", a5[] = "--", a6[] = "x";
    char *argv[] = {a0, a1, a2, a3, a4, a5, a6, nullptr};
    EXPECT_EQ(QtArgumentCount(7, argv), 3);
    EXPECT_EQ(ArgumentsAfterOptions(7, argv), (QList<QByteArray>{"-reverse", "--", "x"}));
    char *plain[] = {a0, a6, nullptr};
    EXPECT_EQ(QtArgumentCount(2, plain), 2);
    EXPECT_TRUE(ArgumentsAfterOptions(2, plain).isEmpty());
}

} // namespace
